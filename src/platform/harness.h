// The per-pass hook and the headless test harness.
//
// The main loop calls PlatformBeginPass() once at the start of every pass,
// before it polls the events and the messages. For pass number n (1, 2, ...)
// it does, in this order:
//   - with a display: turns the window system's events into messages and
//     shows the primary surface when its pixels changed since they were
//     last shown (compared against a copy, at most every 4 ms of real time);
//   - sleeps until the next frame is due at the paced frame rate
//     (pacer.h, settings.h PacedFrameRate), taking the window system's
//     events as they come; the sleep ends early when a window message is
//     waiting, which this pass then handles. Unpaced: no sleep;
//   - serves a show request of a second copy (sync.h);
//   - writes each screenshot asked for after n - 1 passes (`--shot`);
//   - once n - 1 reaches `--passes`, posts WM_CLOSE to the main window
//     (once; the program then closes the normal way);
//   - advances the stepped clock by one step, if it steps (clock.h);
//   - with --audio-out, mixes the frames the tick advanced into the file
//     (audio.h), so the music events are set before they are polled;
//   - applies the scripted input that is due: every line for a pass up to
//     n, every line for a virtual time up to the tick's distance from its
//     value at PlatformInit (with a stepped clock the first pass sees time
//     one step). Headless it drives the raw devices; with a display it goes
//     into SDL's event queue as the window system's events: each move puts
//     the pointer on its place (as `pointer` does), and a key or a button
//     goes down as an event, read as down once (SDL's own state of the keys
//     and buttons does not change).
//
// Scripted input, one action per line; '#' starts a comment, blank lines
// are skipped, words are separated by spaces or tabs:
//   pass N ACTION    before pass N's work (N from 1)
//   time MS ACTION   at virtual time MS (milliseconds since the start)
// ACTION is one of
//   move X Y        the pointer moves to (X, Y) in screen pixels; the mouse
//                   reports the difference from its last place, which
//                   starts at (0, 0)
//   moveby DX DY    the pointer moves by (DX, DY)
//   home            the mouse reports a move of (-100000, -100000), and the
//                   pointer's place becomes (0, 0): the game's cursor,
//                   clamped to the screen, lands on (0, 0) too
//   pointer X Y     the system pointer shows over the window at (X, Y),
//                   kept within 0..799 and 0..599, as a pointer moved by
//                   another program does; from then on GetCursorPos
//                   reports it, so the game's cursor is where it is, and
//                   move, moveby and home move it too
//   down BUTTON     a mouse button goes down: left, right or middle
//   up BUTTON       it goes up
//   keydown KEY     a key goes down: a code (decimal or 0x hex, 1..255) or
//                   a name from keys.h with or without DIK_ (ESCAPE, DIK_F12)
//   keyup KEY       it goes up
// Lines must come in order of their time (passes and times may mix: a time
// line is due when its time is reached). A press is seen by at least one
// read of its device before its release takes effect, so a key down on
// pass 5 and up on pass 6 is read as held once even when pass 5 read no
// input. A malformed line refuses the whole script with its line number.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qvr {

struct ScriptAction {
    enum Kind : uint8_t { Move, MoveBy, Home, Pointer, ButtonDown, ButtonUp, KeyDown, KeyUp };
    bool byTime;    // `time` line, else `pass`
    uint32_t when;  // pass number or virtual milliseconds
    Kind kind;
    int32_t a, b;   // x, y / dx, dy / button 0 left 1 right 2 middle / key code
    int line;       // in the script, for messages
};

bool ParseInputScript(const std::string& text, std::vector<ScriptAction>* out,
                      std::string* error);

// Opens the backend chosen by the settings: reads the input script when one
// is set (false with the reason when it is missing or malformed) and, with
// a display, starts SDL's video, events and joystick (false when that
// fails). The shell calls it once, after ParseSettings.
bool PlatformInit(std::string* error);
// Finishes the --audio-out file, closes SDL (the desktop is as it was) and
// writes nothing more. Safe to
// call more than once and without PlatformInit.
void PlatformShutdown();

void PlatformBeginPass();

// The passes begun so far.
uint32_t PassCount();

// Applies one scripted action to the headless devices at once (tests).
void ApplyScriptAction(const ScriptAction& action);

}  // namespace qvr
