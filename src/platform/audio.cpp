// The sound device: buffers, the mixer, the system's output and the tick
// that stands in for a lost one.
#include "platform/audio.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio_out.h"
#include "platform/audio_output.h"
#include "platform/clock.h"
#include "platform/settings.h"
#include "platform/sync.h"

namespace qvr {

// Secondary buffers are resampled and summed as floats into one stereo mix, which a running output
// pulls through OutputCallback and other callers request through MixSoundDevice. Play on a
// secondary buffer only sets flags that the next mix reads, while Play on a primary buffer starts
// the output and a thread that watches it. Once the output is lost, that thread moves the cursors
// on without producing sound. The device's recursive lock joins these paths: the mixer holds it
// for a whole mix and buffer calls take it. Release has to end the output and the thread before it
// frees the buffers they walk.
constexpr uint32_t kMaxBufferBytes = 64u << 20;
// Also bounds the resampling step: 192,000 / 22,050 is under 9 source frames per mix frame, so the
// wrap loop in Run stays short even for a buffer of one frame.
constexpr uint32_t kMaxRate = 192000;
// Has to stay below 256, because OutputGuid stores index + 1 in a single byte.
constexpr int kOutputCount = 16;  // outputs listed that get an identity

// One buffer's state; the samples are shared by its duplicates.
struct State {
    uint32_t flags = 0;
    bool primary = false;
    WAVEFORMATEX format{};
    // Null for a primary buffer, so nothing may read samples without checking `primary` first.
    // Writes through Lock are heard from every duplicate.
    std::shared_ptr<std::vector<uint8_t>> samples;
    uint32_t frames = 0;        // whole frames the samples hold
    bool playing = false, looping = false;
    uint32_t frame = 0;         // the play cursor, in frames
    uint32_t fraction = 0;      // between frame and frame + 1, in 2^-32
    uint64_t step = 0;          // source frames per mix frame, 32.32
    int32_t volume = 0, pan = 0;
    bool locked = false;        // between Lock and Unlock (the device's lock held)
    // Derived from volume and pan by UpdateGains; the mixer reads only these. The initial 1
    // matches volume 0 and pan 0.
    float gainLeft = 1, gainRight = 1;
    std::vector<DSBPOSITIONNOTIFY> notifications;
};

struct DeviceState {
    // Recursive because Lock leaves one hold behind: the same thread can still call other buffer
    // methods, which take the lock again, before it calls Unlock.
    std::recursive_mutex lock;
    // Adopt adds a buffer once and SoundBuffer::Release takes it out; what is still listed when
    // the device is released is freed there.
    std::vector<SoundBuffer*> buffers;
    // Scratch for MixSoundDevice, kept between mixes so its storage can be reused; valid only
    // under the lock.
    std::vector<float> sum;
    bool recording = false;
    bool toFile = false;         // records into the --audio-out file
    std::string output;          // the output's name; empty for the default one
    bool audioOpen = false;      // the audio system is ours to close
    // An id from g_audioOutputs->start, 0 when there is none. TakeOutput clears it, so an id is
    // handed to stop only once.
    uint32_t playing = 0;        // the started output
    bool lost = false;
    // Where the silent advance last stopped: the tick, and the part frame left over in
    // thousandths. Meaningful only while `lost` is set.
    uint32_t lostTick = 0, lostCarry = 0;
    std::thread timer;
    // Guards timerQuit alone. TimerLoop takes `lock` while holding this one, so code that holds
    // `lock` must not wait for this one.
    std::mutex timerLock;
    std::condition_variable timerWake;
    bool timerQuit = false;
};

bool IsPlayablePcm(const WAVEFORMATEX& f) {
    if (f.formatTag != WAVE_FORMAT_PCM) return false;
    if (f.bitsPerSample != 8 && f.bitsPerSample != 16) return false;
    if (f.channels != 1 && f.channels != 2) return false;
    if (f.samplesPerSec == 0 || f.samplesPerSec > kMaxRate) return false;
    // The mixer steps through samples by blockAlign, so a value that disagrees with channels and
    // bits would make it read the wrong bytes. For 16-bit stereo at 22,050 Hz the block is 4 bytes
    // and the byte rate 88,200.
    return f.blockAlign == f.channels * f.bitsPerSample / 8 &&
           f.avgBytesPerSec == uint32_t(f.blockAlign) * f.samplesPerSec;
}

static const WAVEFORMATEX kMixFormat = {WAVE_FORMAT_PCM, kMixChannels, kMixRate,
                                        kMixRate * 4, 4, 16, 0};

float VolumeGain(int32_t volume) {
    // The formula alone would give 0.00001 at -10000; the floor is made true silence instead.
    // Higher up, -2000 gives 0.1.
    if (volume <= DSBVOLUME_MIN) return 0;
    return float(std::pow(10.0, volume / 2000.0));
}

// Must follow every change of volume or pan. The pan's attenuation multiplies the volume's: volume
// -2000 with pan 2000 gives 0.01 on the left and 0.1 on the right.
static void UpdateGains(State* s) {
    float gain = VolumeGain(s->volume);
    s->gainLeft = s->pan > 0 ? gain * VolumeGain(-s->pan) : gain;
    s->gainRight = s->pan < 0 ? gain * VolumeGain(s->pan) : gain;
}

// ---- the mixer -----------------------------------------------------------

struct Mixer {
    // Returns either sample size on the 16-bit scale. 8-bit samples are unsigned around 128, so 0
    // becomes -32768 and 255 becomes 32512. `frame` must be below s->frames, as nothing is checked
    // here.
    static int32_t Sample(const State* s, uint32_t frame, int channel) {
        const uint8_t* p = s->samples->data() + size_t(frame) * s->format.blockAlign;
        if (s->format.bitsPerSample == 8) return (int32_t(p[channel]) - 128) << 8;
        // Joined byte by byte as little-endian, then cast to restore the sign: FF FF becomes -1.
        return int16_t(uint16_t(p[2 * channel]) | uint16_t(p[2 * channel + 1]) << 8);
    }

    // The sample of `channel` at the cursor, between it and the next frame.
    static float At(const State* s, int channel) {
        int32_t a = Sample(s, s->frame, channel);
        uint32_t next = s->frame + 1;
        // The last frame has no successor: a looping buffer blends into its first frame, so the
        // seam is smooth, and a one-shot holds its last value. Either way the read stays inside
        // the samples.
        if (next == s->frames) next = s->looping ? 0 : s->frame;
        int32_t b = Sample(s, next, channel);
        // Linear interpolation: with a = 100, b = 200 and fraction 2^31, halfway, the result is
        // 150.
        return float(a) + float(b - a) * float(s->fraction * (1.0 / 4294967296.0));
    }

    // Sets the events of the notifications the cursor passed going
    // `advanced` bytes on from byte `from` (wrapping).
    static void Notify(const State* s, uint32_t from, uint64_t advanced) {
        uint32_t size = s->frames * s->format.blockAlign;
        for (const DSBPOSITIONNOTIFY& n : s->notifications) {
            if (n.offset == DSBPN_OFFSETSTOP) continue;
            // Distance from the start of the run forward to the offset, going round the end if
            // needed. With size 1000 and from 900, offset 50 is 150 ahead, so an advance of 200
            // sets its event.
            uint32_t ahead = n.offset >= from ? n.offset - from : n.offset + size - from;
            // The start byte counts and the end byte does not, so an offset on the border of two
            // runs fires in the second one only. An event is set at most once per entry in a run,
            // however many laps it covers.
            if (ahead < advanced) SetEvent(n.event);
        }
    }

    static void NotifyStop(const State* s) {
        for (const DSBPOSITIONNOTIFY& n : s->notifications)
            if (n.offset == DSBPN_OFFSETSTOP) SetEvent(n.event);
    }

    // Plays `frames` mix frames of one buffer into `sum` (or only moves it
    // on, when null).
    static void Run(State* s, float* sum, uint32_t frames) {
        // Kept from before the loop, because notifications are worked out once for the whole run
        // and not per frame.
        uint32_t from = s->frame * s->format.blockAlign;
        uint64_t advanced = 0;
        bool stereo = s->format.channels == 2;
        for (uint32_t i = 0; i < frames; i++) {
            if (sum) {
                // The right channel of a mono buffer is the left one's value, so mono is sampled
                // once and then scaled by each side's gain.
                float left = At(s, 0), right = stereo ? At(s, 1) : left;
                sum[2 * i] += left * s->gainLeft;
                sum[2 * i + 1] += right * s->gainRight;
            }
            // The low 32 bits stay as the new fraction and the overflow above them is the whole
            // frames moved. Fraction 0.75 plus step 1.5 is 2.25: two frames on, 0.25 left.
            uint64_t pos = uint64_t(s->fraction) + s->step;
            s->fraction = uint32_t(pos);
            uint64_t moved = pos >> 32;
            advanced += moved;
            uint64_t frame = s->frame + moved;
            if (frame >= s->frames && !s->looping) {
                // Takes the overshoot off, so the advance ends exactly at the buffer's end. With
                // 100 frames, a cursor at 99 and a step of 2, frame is 101 and only 1 of those 2
                // frames counts.
                Notify(s, from, (advanced - (frame - s->frames)) * s->format.blockAlign);
                s->playing = false;
                s->frame = 0;
                s->fraction = 0;
                // Comes after the position notifications and the rewind. The lock is still held
                // here, so a woken thread that calls into the buffer waits for the mix to finish
                // and then finds it stopped at 0.
                NotifyStop(s);
                return;
            }
            while (frame >= s->frames) frame -= s->frames;  // at most a few laps
            s->frame = uint32_t(frame);
        }
        Notify(s, from, advanced * s->format.blockAlign);
    }

    static void Mix(DeviceState* d, float* sum, uint32_t frames) {
        for (SoundBuffer* b : d->buffers) {
            State* s = b->state_;
            // A primary buffer has no samples to run. Its playing flag does not gate the others:
            // secondary buffers are mixed whether or not a primary one plays.
            if (s->playing && !s->primary) Run(s, sum, frames);
        }
    }
};

void MixSoundDevice(DirectSound* device, int16_t* out, uint32_t frames) {
    DeviceState* d = device->state_;
    std::lock_guard<std::recursive_mutex> hold(d->lock);
    // Zeroes the whole sum, since each buffer adds to it.
    d->sum.assign(size_t(frames) * 2, 0.0f);
    Mixer::Mix(d, d->sum.data(), frames);
    // Clamping happens only after all buffers are added, so loud buffers of opposite sign can
    // cancel out before anything is clipped.
    for (size_t i = 0; i < d->sum.size(); i++)
        out[i] = int16_t(std::clamp(std::lrint(d->sum[i]), -32768L, 32767L));
}

void AdvanceLostSoundDevice(DirectSound* device) {
    DeviceState* d = device->state_;
    std::lock_guard<std::recursive_mutex> hold(d->lock);
    // Returns before the tick is touched; MarkLost sets the starting tick, so time from before the
    // loss is not replayed.
    if (!d->lost) return;
    Mixer::Mix(d, nullptr, MixFramesSince(GetTickCount(), &d->lostTick, &d->lostCarry));
}

// Milliseconds times rate gives thousandths of a frame. Steps of 10 ms give 220 frames with 500
// carried, then 221 with 0, so no time drifts away. The unsigned difference stays right when the
// tick wraps past zero.
uint32_t MixFramesSince(uint32_t now, uint32_t* lastTick, uint32_t* carry) {
    const uint64_t units = uint64_t(now - *lastTick) * kMixRate + *carry;
    *lastTick = now;
    *carry = uint32_t(units % 1000);
    return uint32_t(units / 1000);
}

static void OutputCallback(void* context, uint8_t* stream, int len) {
    // A stereo 16-bit frame is 4 bytes, so a stream of 2048 bytes asks for 512 frames.
    MixSoundDevice(static_cast<DirectSound*>(context), reinterpret_cast<int16_t*>(stream),
                   uint32_t(len) / 4);
}

// ---- the output and its stand-in tick --------------------------------------

static void MarkLost(DeviceState* d) {
    // A second call must not reset the tick, or the time since the last advance would be dropped.
    if (d->lost) return;
    d->lost = true;
    d->lostTick = GetTickCount();
    d->lostCarry = 0;
}

// Every 10 ms: an output that no longer plays counts as lost, and a lost
// one's buffers move on by the tick.
static void TimerLoop(DirectSound* device, DeviceState* d) {
    std::unique_lock<std::mutex> wait(d->timerLock);
    // The predicate is tested under timerLock, so a quit set before the wait begins is noticed
    // too. A timeout with no quit returns false and runs the body.
    while (!d->timerWake.wait_for(wait, std::chrono::milliseconds(10), [d] { return d->timerQuit; })) {
        {
            std::lock_guard<std::recursive_mutex> hold(d->lock);
            if (d->playing && !g_audioOutputs->playing(d->playing)) MarkLost(d);
        }
        AdvanceLostSoundDevice(device);
    }
}

static HRESULT OpenOutput(DirectSound* device, DeviceState* d) {
    // Has to come first: a file device also has `recording` set and would otherwise return without
    // opening its file.
    if (d->toFile) return OpenAudioOut(device);
    // Makes repeated Play calls harmless and keeps the timer from being started twice. A lost
    // device reports success too, since its buffers go on moving.
    if (d->recording || d->playing || d->lost) return DS_OK;
    uint32_t id = g_audioOutputs->start(d->output.c_str(), OutputCallback, device);
    if (id == 0) return DSERR_NODRIVER;
    d->playing = id;
    d->timer = std::thread(TimerLoop, device, d);
    return DS_OK;
}

// Hands the id to the caller so that stop can be called after the lock is dropped.
static uint32_t TakeOutput(DeviceState* d) {
    std::lock_guard<std::recursive_mutex> hold(d->lock);
    uint32_t id = d->playing;
    d->playing = 0;
    return id;
}

void LoseSoundDevice(DirectSound* device) {
    DeviceState* d = device->state_;
    uint32_t id = TakeOutput(d);
    {
        std::lock_guard<std::recursive_mutex> hold(d->lock);
        MarkLost(d);
    }
    // Stopping waits for a callback under way, which takes the lock.
    if (id) g_audioOutputs->stop(id);
}

// ---- enumeration and devices -------------------------------------------------

const AudioOutputs* g_audioOutputs = nullptr;

static bool OpenAudio() { return g_audioOutputs && g_audioOutputs->open(); }

uint32_t waveOutGetNumDevs() {
    if (g_settings.noSound) return 0;
    if (g_settings.headless) return RecordingToFile() ? 1 : 0;
    return g_audioOutputs && g_audioOutputs->defaultOpens() ? 1 : 0;
}

static DeviceGuid OutputGuid(int index) {
    DeviceGuid g{};
    std::memcpy(g.bytes, "qvr-output", 10);
    // The index is stored plus one, so a last byte of 0 can never name an output. Bytes between
    // the text and this one stay zero, and OutputIndex compares them as well.
    g.bytes[15] = uint8_t(index + 1);
    return g;
}

static int OutputIndex(const DeviceGuid& g) {
    // Rebuilds the identity from the last byte alone and compares all 16 bytes. The index returned
    // is not checked against the number of outputs; DirectSoundCreate relies on name() for that.
    DeviceGuid probe = OutputGuid(g.bytes[15] - 1);
    if (g.bytes[15] == 0 || std::memcmp(probe.bytes, g.bytes, 16) != 0) return -1;
    return g.bytes[15] - 1;
}

HRESULT DirectSoundEnumerate(DSEnumCallback callback, void* context) {
    if (!callback) return DSERR_INVALIDPARAM;
    // A recording has the file alone, whatever outputs the machine has.
    if (RecordingToFile()) {
        callback(nullptr, "Primary Sound Driver", "", context);
        return DS_OK;
    }
    if (!OpenAudio()) return DSERR_NODRIVER;
    // The default output is listed first of those with an identity, so a
    // game that opens the first one opens the one the user chose.
    int count = std::min(g_audioOutputs->count(), kOutputCount);
    int first = g_audioOutputs->defaultIndex(count);
    bool more = callback(nullptr, "Primary Sound Driver", "", context);
    for (int n = 0; more && n < count; n++) {
        // Moves the default to the front and keeps the others in order. With first = 2 and four
        // outputs, n = 0, 1, 2, 3 visits 2, 0, 1, 3.
        int i = n == 0 ? first : n <= first ? n - 1 : n;
        const char* name = g_audioOutputs->name(i);
        DeviceGuid g = OutputGuid(i);
        if (name) more = callback(&g, name, "", context);
    }
    // Balances OpenAudio; reached also when the callback ends the listing early.
    g_audioOutputs->close();
    return DS_OK;
}

static DirectSound* NewDevice() {
    DirectSound* device = new (std::nothrow) DirectSound;
    if (!device) return nullptr;
    device->state_ = new (std::nothrow) DeviceState;
    if (!device->state_) {
        delete device;
        return nullptr;
    }
    return device;
}

HRESULT DirectSoundCreate(const DeviceGuid* guid, DirectSound** out) {
    if (!out) return DSERR_INVALIDPARAM;
    *out = nullptr;
    if (RecordingToFile()) {
        *out = CreateRecordingSoundDevice();
        if (!*out) return DSERR_OUTOFMEMORY;
        (*out)->state_->toFile = true;
        return DS_OK;
    }
    // From here on each failure has to close the audio system again. On success audioOpen passes
    // that duty to Release.
    if (!OpenAudio()) return DSERR_NODRIVER;
    std::string name;
    if (guid) {
        int index = OutputIndex(*guid);
        const char* found = index >= 0 ? g_audioOutputs->name(index) : nullptr;
        // Covers both a foreign identity and an output that no longer has a name.
        if (!found) {
            g_audioOutputs->close();
            return DSERR_NODRIVER;
        }
        name = found;
    }
    DirectSound* device = NewDevice();
    if (!device) {
        g_audioOutputs->close();
        return DSERR_OUTOFMEMORY;
    }
    device->state_->output = name;
    device->state_->audioOpen = true;
    *out = device;
    return DS_OK;
}

DirectSound* CreateRecordingSoundDevice() {
    DirectSound* device = NewDevice();
    if (device) device->state_->recording = true;
    return device;
}

HRESULT DirectSound::SetCooperativeLevel(NativeWindow*, uint32_t level) {
    return level == DSSCL_NORMAL || level == DSSCL_PRIORITY ? DS_OK : DSERR_INVALIDPARAM;
}

HRESULT DirectSound::GetCaps(DSCAPS* caps) const {
    if (!caps) return DSERR_INVALIDPARAM;
    *caps = DSCAPS{DSCAPS_PRIMARYSTEREO | DSCAPS_PRIMARY16BIT | DSCAPS_SECONDARYMONO |
                       DSCAPS_SECONDARYSTEREO | DSCAPS_SECONDARY8BIT | DSCAPS_SECONDARY16BIT,
                   1, kMaxRate, 0, 0};
    return DS_OK;
}

static void Adopt(DeviceState* d, SoundBuffer* b) {
    std::lock_guard<std::recursive_mutex> hold(d->lock);
    d->buffers.push_back(b);
}

HRESULT DirectSound::CreateSoundBuffer(const DSBUFFERDESC* desc, SoundBuffer** out) {
    if (!desc || !out) return DSERR_INVALIDPARAM;
    *out = nullptr;
    bool primary = desc->flags & DSBCAPS_PRIMARYBUFFER;
    if (!primary) {
        if (!desc->format || !IsPlayablePcm(*desc->format)) return DSERR_BADFORMAT;
        // At least one whole frame is required, since playback reads a frame before it tests for
        // the end.
        if (desc->bufferBytes < desc->format->blockAlign || desc->bufferBytes > kMaxBufferBytes)
            return DSERR_INVALIDPARAM;
    }
    auto b = std::unique_ptr<SoundBuffer>(new (std::nothrow) SoundBuffer);
    // Held by unique_ptr until both allocations have succeeded, so a failure of either frees the
    // other.
    auto s = std::unique_ptr<State>(new (std::nothrow) State);
    if (!b || !s) return DSERR_OUTOFMEMORY;
    s->flags = desc->flags;
    s->primary = primary;
    s->format = primary ? kMixFormat : *desc->format;
    if (!primary) {
        s->samples = std::make_shared<std::vector<uint8_t>>(desc->bufferBytes, 0);
        // Trailing bytes short of a whole frame are left out: 1001 bytes of 16-bit stereo give 250
        // frames, and GetCaps then reports 1000.
        s->frames = desc->bufferBytes / s->format.blockAlign;
        // A 32.32 ratio: 44,100 Hz gives 2 x 2^32, two source frames per mix frame, and 11,025 Hz
        // gives 2^31, half a frame.
        s->step = (uint64_t(s->format.samplesPerSec) << 32) / kMixRate;
        // Silence in unsigned 8-bit samples is 128; zeros would be the lowest value.
        if (s->format.bitsPerSample == 8) std::fill(s->samples->begin(), s->samples->end(), 128);
    }
    b->device_ = this;
    b->state_ = s.release();
    *out = b.release();
    // Last, because the mixer may run the buffer as soon as it is listed.
    Adopt(state_, *out);
    return DS_OK;
}

HRESULT DirectSound::DuplicateSoundBuffer(SoundBuffer* original, SoundBuffer** out) {
    if (!original || !out || original->device_ != this) return DSERR_INVALIDPARAM;
    *out = nullptr;
    // Held across the copy so that volume and pan are read as a pair. Adopt takes the lock again,
    // which the recursive mutex allows.
    std::lock_guard<std::recursive_mutex> hold(state_->lock);
    const State* o = original->state_;
    if (o->primary) return DSERR_INVALIDCALL;
    auto b = std::unique_ptr<SoundBuffer>(new (std::nothrow) SoundBuffer);
    auto s = std::unique_ptr<State>(new (std::nothrow) State);
    if (!b || !s) return DSERR_OUTOFMEMORY;
    s->flags = o->flags;
    s->format = o->format;
    // Only the pointer is copied. Cursor, playing state and notifications keep their defaults, so
    // a duplicate starts stopped at 0 with no events.
    s->samples = o->samples;
    s->frames = o->frames;
    s->step = o->step;
    s->volume = o->volume;
    s->pan = o->pan;
    UpdateGains(s.get());
    b->device_ = this;
    b->state_ = s.release();
    *out = b.release();
    Adopt(state_, *out);
    return DS_OK;
}

void DirectSound::Release() {
    DeviceState* d = state_;
    if (d->toFile) CloseAudioOut(this);
    uint32_t id = TakeOutput(d);
    // Called without taking the lock, for the reason given in LoseSoundDevice. After it the
    // callback no longer reaches the buffers.
    if (id) g_audioOutputs->stop(id);
    if (d->timer.joinable()) {
        {
            std::lock_guard<std::mutex> wake(d->timerLock);
            d->timerQuit = true;
        }
        d->timerWake.notify_all();
        // The timer thread uses the device and its lock, so it has to be gone before either is
        // deleted. A device that never started an output has no thread to join.
        d->timer.join();
    }
    for (SoundBuffer* b : d->buffers) {
        if (b->state_->locked) d->lock.unlock();
        delete b->state_;
        delete b;
    }
    if (d->audioOpen) g_audioOutputs->close();
    delete d;
    delete this;
}

// ---- buffers -------------------------------------------------------------------

#define HOLD() std::lock_guard<std::recursive_mutex> hold(device_->state_->lock)

HRESULT SoundBuffer::GetCaps(DSBUFFERDESC* desc) const {
    if (!desc) return DSERR_INVALIDPARAM;
    HOLD();
    *desc = DSBUFFERDESC{state_->flags, state_->frames * state_->format.blockAlign, nullptr};
    return DS_OK;
}

HRESULT SoundBuffer::GetFormat(WAVEFORMATEX* format) const {
    if (!format) return DSERR_INVALIDPARAM;
    HOLD();
    *format = state_->format;
    return DS_OK;
}

HRESULT SoundBuffer::SetFormat(const WAVEFORMATEX* format) {
    if (!format) return DSERR_INVALIDPARAM;
    HOLD();
    if (!state_->primary) return DSERR_INVALIDCALL;
    const WAVEFORMATEX& f = *format;
    // Nothing is stored: a primary buffer already has the mix's format, so this only confirms that
    // the caller asks for the same one.
    bool mix = f.formatTag == WAVE_FORMAT_PCM && f.channels == kMixChannels &&
               f.samplesPerSec == kMixRate && f.bitsPerSample == 16 && IsPlayablePcm(f);
    return mix ? DS_OK : DSERR_BADFORMAT;
}

HRESULT SoundBuffer::SetVolume(int32_t volume) {
    HOLD();
    if (!(state_->flags & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
    if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
    state_->volume = volume;
    UpdateGains(state_);
    return DS_OK;
}

HRESULT SoundBuffer::GetVolume(int32_t* volume) const {
    if (!volume) return DSERR_INVALIDPARAM;
    HOLD();
    *volume = state_->volume;
    return DS_OK;
}

HRESULT SoundBuffer::SetPan(int32_t pan) {
    HOLD();
    if (!(state_->flags & DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
    if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT) return DSERR_INVALIDPARAM;
    state_->pan = pan;
    UpdateGains(state_);
    return DS_OK;
}

HRESULT SoundBuffer::GetPan(int32_t* pan) const {
    if (!pan) return DSERR_INVALIDPARAM;
    HOLD();
    *pan = state_->pan;
    return DS_OK;
}

HRESULT SoundBuffer::Play(uint32_t flags) {
    if (state_->primary) {
        if (!(flags & DSBPLAY_LOOPING)) return DSERR_INVALIDPARAM;
        // Opened outside the device's lock: SDL takes its own lock here, and
        // its callback holds that one while it waits for ours. Only the main
        // thread opens the output, before any other thread looks at it.
        HRESULT r = OpenOutput(device_, device_->state_);
        HOLD();
        if (r == DS_OK) state_->playing = true;
        return r;
    }
    HOLD();
    // The cursor is left alone: a stopped buffer resumes where it was, and one already playing
    // goes on and may only change its looping.
    state_->playing = true;
    state_->looping = flags & DSBPLAY_LOOPING;
    return DS_OK;
}

HRESULT SoundBuffer::Stop() {
    HOLD();
    if (!state_->playing) return DS_OK;
    state_->playing = false;
    // A one-shot that ran out has already signalled from Run and cleared `playing`, so the early
    // return above keeps the stop event from being set twice.
    if (!state_->primary) Mixer::NotifyStop(state_);
    return DS_OK;
}

HRESULT SoundBuffer::GetStatus(uint32_t* status) const {
    if (!status) return DSERR_INVALIDPARAM;
    HOLD();
    *status = 0;
    if (state_->playing) *status = DSBSTATUS_PLAYING | (state_->looping ? uint32_t(DSBSTATUS_LOOPING) : 0u);
    return DS_OK;
}

HRESULT SoundBuffer::SetCurrentPosition(uint32_t offset) {
    HOLD();
    if (state_->primary) return DSERR_INVALIDCALL;
    if (offset >= state_->frames * state_->format.blockAlign) return DSERR_INVALIDPARAM;
    // Rounds down to a whole frame: with 4-byte frames, offset 10 lands on frame 2, byte 8.
    state_->frame = offset / state_->format.blockAlign;
    state_->fraction = 0;
    return DS_OK;
}

HRESULT SoundBuffer::GetCurrentPosition(uint32_t* play, uint32_t* write) const {
    HOLD();
    uint32_t at = state_->frame * state_->format.blockAlign;
    if (play) *play = at;
    if (write) *write = at;
    return DS_OK;
}

HRESULT SoundBuffer::Lock(uint32_t offset, uint32_t bytes, void** region1, uint32_t* bytes1,
                          void** region2, uint32_t* bytes2) {
    if (!region1 || !bytes1) return DSERR_INVALIDPARAM;
    std::recursive_mutex& lock = device_->state_->lock;
    // Locked by hand and not with HOLD, because the hold must outlive this call. Each failure path
    // has to unlock it itself.
    lock.lock();
    uint32_t size = state_->frames * state_->format.blockAlign;
    // Another thread waits above until Unlock; the thread that already holds the lock gets here
    // and is refused a second Lock of the same buffer.
    if (state_->primary || state_->locked) {
        lock.unlock();
        return DSERR_INVALIDCALL;
    }
    // The offset is tested first so that size - offset cannot wrap below zero. A range that wraps
    // is refused when the caller gave no place for the second region.
    if (offset >= size || bytes == 0 || bytes > size || (bytes > size - offset && !region2)) {
        lock.unlock();
        return DSERR_INVALIDPARAM;
    }
    state_->locked = true;
    uint8_t* base = state_->samples->data();
    // With size 1000, offset 900 and 300 bytes, the first region is 100 bytes at 900 and the
    // second 200 bytes at the start.
    uint32_t first = std::min(bytes, size - offset);
    *region1 = base + offset;
    *bytes1 = first;
    if (region2) *region2 = bytes > first ? base : nullptr;
    if (bytes2) *bytes2 = bytes - first;
    return DS_OK;  // the lock is held until Unlock
}

HRESULT SoundBuffer::Unlock(void*, uint32_t, void*, uint32_t) {
    // Must run on the thread that called Lock: a different one waits here. The arguments are
    // ignored, because the caller wrote straight into the samples.
    HOLD();
    if (!state_->locked) return DSERR_INVALIDCALL;
    state_->locked = false;
    // At this point the thread holds the mutex twice; this drops Lock's hold and the guard drops
    // its own on return.
    device_->state_->lock.unlock();  // the hold Lock left
    return DS_OK;
}

HRESULT SoundBuffer::SetNotificationPositions(uint32_t count, const DSBPOSITIONNOTIFY* positions) {
    if (count && !positions) return DSERR_INVALIDPARAM;
    HOLD();
    if (!(state_->flags & DSBCAPS_CTRLPOSITIONNOTIFY)) return DSERR_CONTROLUNAVAIL;
    if (state_->playing) return DSERR_INVALIDCALL;
    uint32_t size = state_->frames * state_->format.blockAlign;
    // The whole list is checked before any of it is stored, so a refused call leaves the old
    // notifications in place. A count of 0 clears them.
    for (uint32_t i = 0; i < count; i++)
        if (!positions[i].event || (positions[i].offset >= size && positions[i].offset != DSBPN_OFFSETSTOP))
            return DSERR_INVALIDPARAM;
    state_->notifications.assign(positions, positions + count);
    return DS_OK;
}

void SoundBuffer::Release() {
    // Taken into a local because the guard still unlocks d->lock after `this` is deleted.
    DeviceState* d = device_->state_;
    std::lock_guard<std::recursive_mutex> hold(d->lock);
    // Off the list before it is freed, under the lock, so the mixer cannot meet a deleted buffer.
    // The find succeeds because both creating calls adopt the buffer.
    d->buffers.erase(std::find(d->buffers.begin(), d->buffers.end(), this));
    // A buffer released between Lock and Unlock would otherwise leave its extra hold behind and
    // block the mixer for good.
    if (state_->locked) d->lock.unlock();
    delete state_;
    delete this;
}

}  // namespace qvr
