// The sound system's start-up, volumes, device choice, codec search and
// message boxes.
#include "sound/sound_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/settings.h"
#include "shell/globals.h"
#include "support/sound.h"
#include "support/temp_folder.h"
#include "support/window.h"

namespace qvr {
namespace {

// Headless settings; every global the start-up writes is put back.
class SoundStart : public testing::Test {
protected:
    void SetUp() override {
        // Starts from default settings, so an option set by an earlier test, such as noSound or
        // audioOut, cannot choose the device here.
        g_settings = Settings();
        g_settings.headless = true;
        SetSteppedTick(kTickOffset);
        // The menu music the start plays.
        SetDataRoot(QVR_GAME_DIR);
    }
    void TearDown() override {
        // The sound goes first, while the settings and the window it was started with are still in
        // place.
        test::ReleaseSoundForTest();
        g_hardware3D = 0;
        g_usePannedSound = 1;
        g_usePositionalSound = 1;
        g_settings = Settings();
        ResetWindowsForTest();
        g_hWnd = nullptr;
        // The failing starts leave EXIT_CODE_SOUND behind; a later test that expects EXIT_CODE_OK
        // would fail on it in the same process.
        g_exitCode = EXIT_CODE_OK;
    }
    // The box lines the start wrote, "Kervano 1.0: ..." each.
    static std::vector<std::string> BoxLines(const std::string& err) {
        std::vector<std::string> lines;
        size_t at = 0;
        while ((at = err.find("Kervano 1.0: ", at)) != std::string::npos) {
            size_t end = err.find('\n', at);
            // The prefix is 13 characters long, so the text runs from at + 13 to the newline. If
            // the last line has no newline, end is npos: substr then takes the rest, and the next
            // find stops the loop.
            lines.push_back(err.substr(at + 13, end - at - 13));
            at = end;
        }
        return lines;
    }
    // Empties the message queue. Tests call it once before the step they check, to throw away what
    // opening the window left, and once after it, to see what was posted.
    static std::vector<MSG> Drain() {
        std::vector<MSG> taken;
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) taken.push_back(msg);
        return taken;
    }

    // A member, so it outlives TearDown: the recording device is released before the folder object
    // is destroyed.
    TempFolder folder;
};

TEST(SoundVolume, LevelsGiveTheirAttenuation) {
    // The rows fit 100 * level - 9999 with a ceiling of 0: level 88 gives 8800 - 9999 = -1199,
    // while level 100 would give 1 and so gives 0.
    const struct {
        int level;
        int32_t attenuation;
    } table[] = {{0, -9999}, {1, -9899}, {50, -4999}, {88, -1199}, {99, -99}, {100, 0}, {255, 0}};
    SoundSystem system(nullptr);
    for (const auto& row : table) {
        // 255 is out of the level range and goes through the setters only, which must bring it
        // down to 100.
        if (row.level <= 100) {
            EXPECT_EQ(LevelAttenuation(row.level), row.attenuation) << row.level;
        }
        system.SetMusicVolume(uint8_t(row.level));
        system.SetEffectsVolume(uint8_t(row.level));
        EXPECT_EQ(system.musicAttenuation, row.attenuation) << row.level;
        EXPECT_EQ(system.effectsAttenuation, row.attenuation) << row.level;
        EXPECT_EQ(system.GetMusicVolume(), std::min(row.level, 100));
        EXPECT_EQ(system.GetEffectsVolume(), std::min(row.level, 100));
    }
}

TEST(SoundVolume, BattleIsSevenLevelsLouderQuietTenSofterClamped) {
    SoundSystem system(nullptr);
    system.SetMusicVolume(95);
    system.UseBattleMusicVolume();
    // 95 + 7 = 102 is held at 100, hence full volume. The stored level stays 95, so the battle
    // boost changes what is heard but not the player's setting.
    EXPECT_EQ(system.musicAttenuation, 0);
    EXPECT_EQ(system.musicLevel, 95);
    system.SetMusicVolume(50);
    system.UseBattleMusicVolume();
    EXPECT_EQ(system.musicAttenuation, LevelAttenuation(57));
    // Level 5 goes to -5, clamped to 0 (silent), never wrapped to 251.
    for (auto [level, attenuation] : {std::pair{5, -9999}, {50, -5999}, {10, -9999}, {100, -999}}) {
        // Setting the level afresh each round keeps the reductions from adding up. Level 50 plays
        // as 40, which is 4000 - 9999 = -5999; level 10 reaches 0 exactly, and 100 plays as 90,
        // giving -999.
        system.SetEffectsVolume(uint8_t(level));
        system.UseQuietEffectsVolume();
        EXPECT_EQ(system.effectsAttenuation, attenuation) << level;
        EXPECT_EQ(system.effectsLevel, level);
    }
}

TEST(SoundDevices, TheEnumerationKeepsThreeOutputsWithAnIdentityCut) {
    SoundSystem system(nullptr);
    DeviceGuid ids[5];
    // Each identity is one letter repeated, so a copy taken from the wrong device shows up in the
    // comparison below.
    for (int i = 0; i < 5; ++i) std::memset(ids[i].bytes, 'a' + i, 16);
    const std::string longName(40, 'x');
    // The primary driver comes with a null identity and takes no slot: the three slots counted
    // below hold ids 0 to 2. The callback answers true even when it keeps nothing, so the
    // enumeration goes on.
    EXPECT_TRUE(EnumSoundDeviceCallback(nullptr, "Primary Sound Driver", "", &system));
    EXPECT_TRUE(EnumSoundDeviceCallback(&ids[0], longName.c_str(), "", &system));
    for (int i = 1; i < 5; ++i) EXPECT_TRUE(EnumSoundDeviceCallback(&ids[i], "out", "", &system));
    ASSERT_EQ(system.deviceCount, 3);
    EXPECT_EQ(std::string(system.devices[0].description), std::string(29, 'x'));
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(system.devices[i].guid, nullptr);
        EXPECT_NE(system.devices[i].guid, &ids[i]);  // a copy of its own
        EXPECT_EQ(std::memcmp(system.devices[i].guid->bytes, ids[i].bytes, 16), 0);
    }
    // The choice: an index holding a device, else the default and a failure.
    EXPECT_EQ(system.SelectDevice(2), 0);
    // The choice points at the identity held in the device slot, not at another copy.
    EXPECT_EQ(system.selectedDevice, system.devices[2].guid);
    // Index 3 is one past the last slot. The failure also drops the earlier choice of device 2
    // instead of keeping it.
    EXPECT_EQ(system.SelectDevice(3), E_FAIL);
    EXPECT_EQ(system.selectedDevice, nullptr);
    // Choosing a real device first gives -1 something to clear. -1 asks for the default and
    // succeeds; -2 is simply a bad index.
    EXPECT_EQ(system.SelectDevice(1), 0);
    EXPECT_EQ(system.SelectDevice(-1), 0);
    EXPECT_EQ(system.selectedDevice, nullptr);
    EXPECT_EQ(system.SelectDevice(-2), E_FAIL);
}

TEST(SoundDevices, AnEmptySlotSelectsTheDefaultAndFails) {
    SoundSystem system(nullptr);
    DeviceGuid id{};
    // Fills slot 0 only, so index 1 is within the three slots but holds no device.
    EnumSoundDeviceCallback(&id, "one", "", &system);
    EXPECT_EQ(system.SelectDevice(1), E_FAIL);
    EXPECT_EQ(system.selectedDevice, nullptr);
    EXPECT_EQ(system.SelectDevice(0), 0);
}

TEST(SoundCodec, TheBuiltInDecoderIsFound) {
    SoundSystem system(nullptr);
    EXPECT_FALSE(system.HasAdpcmCodec());
    EXPECT_EQ(system.FindAdpcmCodec(), 0);
    EXPECT_TRUE(system.HasAdpcmCodec());
    CodecDriverDetails details{};
    // Asks the codec layer about the driver id that the search stored, which shows the id is
    // usable and not just set.
    ASSERT_EQ(CodecGetDriverDetails(system.GetAdpcmDriverId(), &details), kCodecOk);
    EXPECT_STREQ(details.shortName, "MS-ADPCM");
}

TEST(SoundCodec, NameRule) {
    // The rows fit a rule of two parts: the name needs both the maker, as MS or MICROSOFT, and
    // ADPCM. Either part alone is refused, and so is IMA ADPCM without the maker.
    const struct {
        const char* name;
        bool taken;
    } table[] = {
        {"MS-ADPCM", true},           {"MS ADPCM CODEC", true}, {"MSADPCM", true},
        {"MICROSOFT IMA ADPCM", true}, {"IMA ADPCM", false},     {"MICROSOFT GSM 6.10", false},
        {"MS-GSM", false},            {"ADPCM", false},         {"", false},
    };
    for (const auto& row : table) EXPECT_EQ(IsAdpcmCodecName(row.name), row.taken) << row.name;
}

// The capabilities come from a device of their own: one that cannot be
// made leaves the flags as they were; ours has no hardware 3D.
TEST_F(SoundStart, CapabilitiesSetThePanFlagOnlyFromADevice) {
    SoundSystem system(nullptr);
    // The first call finds the flag on and answers true; the second finds it already off and
    // answers false.
    EXPECT_TRUE(system.SetPanFlag(false));
    EXPECT_FALSE(system.SetPanFlag(false));
    // The opposite of what our device reports, so a flag left alone can be told from one written
    // by the probe.
    g_hardware3D = 1;
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_LT(system.DetectCaps(), 0);
    // The variable belongs to the whole process; left set, it would also reach later attempts to
    // open audio.
    unsetenv("SDL_AUDIODRIVER");
    EXPECT_EQ(g_usePannedSound, 0);
    EXPECT_EQ(g_hardware3D, 1);
    g_settings.audioOut = folder / "out.wav";
    EXPECT_EQ(system.DetectCaps(), 0);
    EXPECT_EQ(g_usePannedSound, 1);
    EXPECT_EQ(g_hardware3D, 0);
    // The probe is released at once and records nothing.
    EXPECT_FALSE(std::filesystem::exists(folder / "out.wav"));
    EXPECT_TRUE(system.SetPlainPositionalFlag(false));
    EXPECT_EQ(g_usePositionalSound, 0);
}

TEST_F(SoundStart, WithoutADeviceTheSilentSystemAnswersNothing) {
    // Both options are set on purpose: noSound wins over the recording, so no file may appear.
    g_settings.noSound = true;
    g_settings.audioOut = folder / "out.wav";
    EXPECT_EQ(InitSoundSystem(nullptr), 0);
    EXPECT_EQ(g_soundEnabled, 0);
    SoundSystem* s = g_soundSystem;
    // Callers still get an object to call, whose methods accept the requests and do nothing.
    ASSERT_NE(dynamic_cast<SilentSoundSystem*>(s), nullptr);
    s->SetMusicVolume(50);
    s->SetEffectsVolume(50);
    s->SetMusicMode(MUSIC_MODE_BATTLE);
    EXPECT_EQ(s->GetMusicVolume(), 0);
    EXPECT_EQ(s->GetEffectsVolume(), 0);
    EXPECT_EQ(s->musicAttenuation, 0);
    EXPECT_EQ(s->Init(), 0);
    EXPECT_FALSE(s->HasAdpcmCodec());
    EXPECT_EQ(s->StartMenuMusic(0), 0);
    EXPECT_EQ(s->StartAmbientMusic(0), 0);
    EXPECT_EQ(s->OnStreamNotify(), 0);
    EXPECT_EQ(s->OnTrackEnd(), 0);
    // Null sounds will do here, as the silent system answers 0 without needing one.
    EXPECT_EQ(s->PlayVoice(nullptr, nullptr, 1, 2, 0, nullptr), 0);
    EXPECT_EQ(s->PlaySoundAt(nullptr, 1, 2, 0), 0);
    EXPECT_EQ(s->Update(), 0);
    EXPECT_EQ(s->ResumeMusic(), 0);
    EXPECT_EQ(s->PauseMusic(), 0);
    EXPECT_FALSE(s->IsMusicPlaying());
    // No device, no events, no file.
    EXPECT_EQ(g_directSound, nullptr);
    EXPECT_EQ(g_musicEvents[0], nullptr);
    EXPECT_EQ(g_musicEvents[1], nullptr);
    EXPECT_FALSE(std::filesystem::exists(folder / "out.wav"));
}

TEST_F(SoundStart, ARecordingDeviceStartsTheRealSystemAndItsDeleteReleasesAll) {
    g_settings.audioOut = folder / "out.wav";
    EXPECT_EQ(InitSoundSystem(nullptr), 0);
    EXPECT_EQ(g_soundEnabled, 1);
    ASSERT_NE(g_soundSystem, nullptr);
    // A null cast result means the object is not the silent kind.
    EXPECT_EQ(dynamic_cast<SilentSoundSystem*>(g_soundSystem), nullptr);
    EXPECT_EQ(g_soundRandSeed, 500u);
    // Our device has no hardware 3D: positioned sounds are panned.
    EXPECT_EQ(g_hardware3D, 0);
    EXPECT_EQ(g_usePannedSound, 1);
    EXPECT_EQ(g_usePositionalSound, 0);
    EXPECT_TRUE(g_soundSystem->HasAdpcmCodec());
    EXPECT_NE(g_directSound, nullptr);
    ASSERT_NE(g_musicEvents[0], nullptr);
    ASSERT_NE(g_musicEvents[1], nullptr);
    EXPECT_TRUE(std::filesystem::exists(folder / "out.wav"));
    delete g_soundSystem;
    // The delete leaves the global pointing at a dead object; clearing it keeps TearDown from
    // reaching it.
    g_soundSystem = nullptr;
    EXPECT_EQ(g_directSound, nullptr);
    EXPECT_EQ(g_musicEvents[0], nullptr);
    EXPECT_EQ(g_musicEvents[1], nullptr);
}

// A recording whose file cannot be made is a device that will not start.
TEST_F(SoundStart, AFailingDeviceGivesBothTextsAndClosesWithTheSoundCode) {
    g_hWnd = OpenHeadlessWindow(DefWindowProc);
    g_settings.audioOut = folder / "missing/out.wav";
    Drain();
    testing::internal::CaptureStderr();
    EXPECT_EQ(InitSoundSystem(g_hWnd), E_FAIL);
    std::string err = testing::internal::GetCapturedStderr();
    // Two boxes in order: the device failure first, then the start-up's own text.
    EXPECT_EQ(BoxLines(err),
              (std::vector<std::string>{"Init Direct Sound failed...", "Couldn't initialize Direct Sound... "}))
        << err;
    EXPECT_EQ(g_exitCode, EXIT_CODE_SOUND);
    // The window is closed through its message, not destroyed under the
    // caller.
    EXPECT_TRUE(IsWindow(g_hWnd));
    std::vector<MSG> posted = Drain();
    ASSERT_FALSE(posted.empty());
    EXPECT_EQ(posted[0].message, WM_CLOSE);
    EXPECT_EQ(posted[0].hwnd, g_hWnd);
}

// A data folder without the menu track: the device starts, the music does
// not, and the start-up says so and closes the program.
TEST_F(SoundStart, AMissingMenuTrackIsSaidAndClosesWithTheSoundCode) {
    g_hWnd = OpenHeadlessWindow(DefWindowProc);
    g_settings.audioOut = folder / "out.wav";
    // Replaces the game folder set by SetUp, so the menu track cannot be found while the device
    // itself still opens.
    SetDataRoot(folder.path());
    Drain();
    testing::internal::CaptureStderr();
    EXPECT_EQ(InitSoundSystem(g_hWnd), E_FAIL);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(BoxLines(err), (std::vector<std::string>{"Load Devadazidadi fail ..."})) << err;
    EXPECT_EQ(g_exitCode, EXIT_CODE_SOUND);
    std::vector<MSG> posted = Drain();
    ASSERT_FALSE(posted.empty());
    EXPECT_EQ(posted[0].message, WM_CLOSE);
}

TEST_F(SoundStart, BoxTextsAreCutTo127CharactersAndOnlyAnOwnedErrorCloses) {
    const std::string name(300, 'n');
    testing::internal::CaptureStderr();
    // The box hands back the code it was given, so a caller can report a failure and return it in
    // one statement.
    EXPECT_EQ(ErrorBox(nullptr, -7, "LoadWaveFile %s fail...", name.c_str()), -7);
    EXPECT_EQ(InfoBox(nullptr, "%d sounds", 12), IDOK);
    std::string err = testing::internal::GetCapturedStderr();
    // "LoadWaveFile " takes 13 of the 127 characters, leaving 114 of the name, so the closing
    // "fail..." is lost. The program's prefix is not counted in the limit.
    EXPECT_EQ(BoxLines(err), (std::vector<std::string>{("LoadWaveFile " + name).substr(0, 127), "12 sounds"}));
    EXPECT_EQ(g_exitCode, EXIT_CODE_OK);

    g_hWnd = OpenHeadlessWindow(DefWindowProc);
    Drain();
    testing::internal::CaptureStderr();
    EXPECT_EQ(InfoBox(g_hWnd, "info"), IDOK);
    EXPECT_EQ(ConfirmBox(g_hWnd, "sure?"), IDOK);  // headless: answered OK
    EXPECT_TRUE(Drain().empty());
    EXPECT_EQ(ErrorBox(g_hWnd, 3, "Load Devadazidadi fail ..."), 3);
    // Ends the capture begun above; the text itself is not checked.
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(g_exitCode, EXIT_CODE_SOUND);
    std::vector<MSG> posted = Drain();
    // Exactly one message: the error asks for the close once, and the two boxes before it posted
    // nothing.
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].message, WM_CLOSE);
}

}  // namespace
}  // namespace qvr
