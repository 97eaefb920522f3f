// Step recording from a keyboard on the JACK program's MIDI input: the
// plug-in's own system-exclusive message switches block 1's recording on,
// keys and a sustain-pedal rest write its steps while the transport stands,
// and once the message that stops recording has come, the transport plays
// them back; the steps are in the state the program saves on SIGTERM.

#include "JackTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <csignal>
#include <vector>

using namespace qvjack;

namespace
{
    /** A client "qvkrt-keys" whose MIDI output feeds the program's input:
        each message it is given goes out at the start of its next period. */
    class KeyboardClient
    {
    public:
        ~KeyboardClient()
        {
            if (client != nullptr)
            {
                jack_deactivate (client);
                jack_client_close (client);
            }
        }

        bool open()
        {
            client = jack_client_open ("qvkrt-keys", JackNoStartServer, nullptr);

            if (client == nullptr)
                return false;

            output = jack_port_register (client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
            jack_set_process_callback (client, processCallback, this);

            return output != nullptr && jack_activate (client) == 0
                && jack_connect (client, jack_port_name (output), "QV-KRT_free:midi_in") == 0;
        }

        /** Sends one message and waits until a period has sent it. */
        bool send (const std::vector<juce::uint8>& bytes)
        {
            const auto n = queued.load();

            if (n == messages.size() || bytes.size() > messages[0].bytes.size())
                return false;

            auto& m = messages[n];
            std::copy (bytes.begin(), bytes.end(), m.bytes.begin());
            m.size = bytes.size();
            queued.store (n + 1, std::memory_order_release);

            for (int i = 0; i < 200 && sent.load (std::memory_order_acquire) <= n; ++i)
                juce::Thread::sleep (5);

            return sent.load (std::memory_order_acquire) > n;
        }

    private:
        struct Message
        {
            std::array<juce::uint8, 8> bytes {};
            size_t size = 0;
        };

        static int processCallback (jack_nframes_t frames, void* arg)
        {
            auto& self = *static_cast<KeyboardClient*> (arg);
            auto* buffer = jack_port_get_buffer (self.output, frames);
            jack_midi_clear_buffer (buffer);
            const auto until = self.queued.load (std::memory_order_acquire);
            auto next = self.sent.load (std::memory_order_relaxed);

            for (; next < until; ++next)
                jack_midi_event_write (buffer, 0, self.messages[next].bytes.data(), self.messages[next].size);

            self.sent.store (next, std::memory_order_release);
            return 0;
        }

        jack_client_t* client = nullptr;
        jack_port_t* output = nullptr;
        std::array<Message, 16> messages;
        std::atomic<size_t> queued { 0 }, sent { 0 };
    };

    /** A client "qvkrt-hold" that keeps JACK's transport in its starting
        state after a start or relocation for as long as it is not ready. */
    class HoldingClient
    {
    public:
        ~HoldingClient()
        {
            if (client != nullptr)
            {
                jack_deactivate (client);
                jack_client_close (client);
            }
        }

        bool open()
        {
            client = jack_client_open ("qvkrt-hold", JackNoStartServer, nullptr);
            return client != nullptr && jack_set_sync_callback (client, syncCallback, this) == 0
                && jack_activate (client) == 0;
        }

        void setReady (bool r) noexcept   { ready.store (r); }
        jack_client_t* get() const noexcept { return client; }

        /** Waits (at most two seconds) for the transport state. */
        bool waitFor (jack_transport_state_t wanted) const
        {
            for (int i = 0; i < 400; ++i)
            {
                if (jack_transport_query (client, nullptr) == wanted)
                    return true;

                juce::Thread::sleep (5);
            }

            return false;
        }

    private:
        static int syncCallback (jack_transport_state_t, jack_position_t*, void* arg)
        {
            return static_cast<HoldingClient*> (arg)->ready.load() ? 1 : 0;
        }

        jack_client_t* client = nullptr;
        std::atomic<bool> ready { true };
    };

    constexpr double framesPerBeat = 24000.0;   // 120 bpm
}

TEST (JackStepRecordTest, SysExSwitchesRecordingAndTheRecordedStepsPlayBack)
{
    const auto folder = juce::File (juce::SystemStats::getEnvironmentVariable ("HOME", "/nonexistent"))
                            .getChildFile ("scratch").getChildFile ("jack").getChildFile ("step-rec");
    folder.deleteRecursively();
    ASSERT_TRUE (folder.createDirectory());
    const auto stateFile = folder.getChildFile ("state.xml");

    DummyServer server;
    ChildProgram program;
    TransportRecorder recorder;
    KeyboardClient keys;
    juce::String error;
    ASSERT_TRUE (server.start (256, folder, error)) << error;
    ASSERT_TRUE (startProgram (program, { "--state", stateFile.getFullPathName().toStdString() }, folder, error)) << error;
    ASSERT_TRUE (recorder.open ({ true, 120.0, true }, error)) << error;
    ASSERT_TRUE (keys.open());

    // F0 7D 51 56 01 b F7: record block b, 0 stops. Keys 40 ms apart (a chord is closer).
    const std::vector<juce::uint8> played[] = {
        { 0xf0, 0x7d, 0x51, 0x56, 0x01, 0x01, 0xf7 },
        { 0x90, 60, 100 }, { 0x80, 60, 0 },
        { 0x90, 62, 90 }, { 0x80, 62, 0 },
        { 0xb0, 64, 127 }, { 0xb0, 64, 0 },     // the pedal: a rest
        { 0x90, 67, 80 }, { 0x80, 67, 0 },
        { 0xf0, 0x7d, 0x51, 0x56, 0x01, 0x00, 0xf7 },
    };

    for (const auto& message : played)
    {
        ASSERT_TRUE (keys.send (message));
        juce::Thread::sleep (40);
    }

    juce::Thread::sleep (400);      // the plug-in's message thread writes the steps

    TransportRecorder::Take take;
    ASSERT_TRUE (recorder.play ({ 0, (jack_nframes_t) framesPerBeat }, 4, take, error)) << error;

    // Block 1 plays the first beat, one step a quarter of it.
    std::vector<std::array<int, 3>> noteOns;   // step, note, velocity

    for (const auto& e : analyse (take, 1.0 / framesPerBeat).events)
        if (e.isNoteOn() && e.beats < 1.0)
            noteOns.push_back ({ (int) (e.beats * 4.0 + 0.01), e.data1, e.data2 });

    const std::vector<std::array<int, 3>> expected { { 0, 60, 100 }, { 1, 62, 90 }, { 3, 67, 80 } };
    EXPECT_EQ (noteOns, expected) << program.output();

    recorder.close();
    ASSERT_EQ (program.end (SIGTERM), 0) << program.output();
    const auto state = juce::parseXML (stateFile);
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->getDoubleAttribute ("block1_onoff_step3", -1.0), 0.0) << "the rest";
    EXPECT_EQ (state->getDoubleAttribute ("block1_onoff_step4", -1.0), 1.0);
}

// A jump while rolling holds the program still until every client is ready;
// what its input received meanwhile is played to the plug-in once the
// transport rolls on, not lost: here a step-recording switch and a key.
TEST (JackStepRecordTest, InputDuringARelocationIsKept)
{
    const auto folder = juce::File (juce::SystemStats::getEnvironmentVariable ("HOME", "/nonexistent"))
                            .getChildFile ("scratch").getChildFile ("jack").getChildFile ("held-input");
    folder.deleteRecursively();
    ASSERT_TRUE (folder.createDirectory());
    const auto stateFile = folder.getChildFile ("state.xml");

    DummyServer server;
    ChildProgram program;
    KeyboardClient keys;
    HoldingClient hold;
    juce::String error;
    ASSERT_TRUE (server.start (256, folder, error)) << error;
    ASSERT_TRUE (startProgram (program, { "--state", stateFile.getFullPathName().toStdString() }, folder, error)) << error;
    ASSERT_TRUE (keys.open());
    ASSERT_TRUE (hold.open());

    jack_transport_start (hold.get());
    ASSERT_TRUE (hold.waitFor (JackTransportRolling));
    juce::Thread::sleep (50);       // the program runs rolling periods

    hold.setReady (false);
    jack_transport_locate (hold.get(), (jack_nframes_t) framesPerBeat);
    ASSERT_TRUE (hold.waitFor (JackTransportStarting));
    juce::Thread::sleep (20);

    ASSERT_TRUE (keys.send ({ 0xf0, 0x7d, 0x51, 0x56, 0x01, 0x01, 0xf7 }));
    ASSERT_TRUE (keys.send ({ 0x90, 60, 45 }));
    ASSERT_TRUE (keys.send ({ 0x80, 60, 0 }));
    ASSERT_EQ (jack_transport_query (hold.get(), nullptr), JackTransportStarting) << "sent while held";

    hold.setReady (true);
    ASSERT_TRUE (hold.waitFor (JackTransportRolling));
    juce::Thread::sleep (400);      // the plug-in's message thread writes the step
    jack_transport_stop (hold.get());

    ASSERT_EQ (program.end (SIGTERM), 0) << program.output();
    const auto state = juce::parseXML (stateFile);
    ASSERT_NE (state, nullptr);
    EXPECT_NEAR (state->getDoubleAttribute ("block1_velo_step1", -1.0), 45.0 / 127.0, 0.01) << "the key played while held";
}
