// The status codes of the session service and of the session above it.
// Every failure is negative; E_FAIL (types.h) is the generic one.
#pragma once

#include "platform/types.h"

namespace qvr {

enum : HRESULT {
    // Out of memory for a record or a buffer, at the system's own value.
    E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu),

    // The service's own failures.
    NET_ERR_UNAVAILABLE = -2001,    // the kind of connection is not offered here
    NET_ERR_NOSESSION = -2002,      // no session of this game answers at the address
    NET_ERR_FULL = -2003,           // the session is full or takes no more players
    NET_ERR_PASSWORD = -2004,       // the session's password was not given
    NET_ERR_TIMEOUT = -2005,        // the host did not answer in time
    NET_ERR_SESSIONLOST = -2006,    // the host has gone; the session is over
    NET_ERR_INVALIDPLAYER = -2007,  // no player of the session has this id
    NET_ERR_TOOBIG = -2008,         // a message over kNetMaxMessage bytes
    NET_ERR_NOCONNECTION = -2009,   // no connection initialised, or not in a session
    NET_ERR_INVALIDPARAMS = -2010,  // a null pointer, a bad address or a bad flag
    DPERR_NOMESSAGES = -2011,       // Receive: nothing waits
    DPERR_BUFFERTOOSMALL = -2012,   // Receive: the buffer is smaller than the size given back
    DPERR_CONNECTING = -2013,       // the connection to the host is still being made
};

}  // namespace qvr
