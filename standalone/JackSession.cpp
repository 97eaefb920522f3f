#include "JackSession.h"

#include "plugin/DararAudioProcessor.h"

#include <cstring>
#include <thread>

JackSession::JackSession (DararAudioProcessor& p) : processor (p) {}

JackSession::~JackSession()
{
    close();
}

bool JackSession::open (const ProgramOptions& options, juce::String& error, bool activateNow)
{
    ownTempo.store (options.tempo);
    serverName = options.serverName;
    beatsPerBar = options.beatsPerBar;
    beatType = options.beatType;

    auto openOptions = (jack_options_t) (JackNoStartServer | (options.serverName.isNotEmpty() ? JackServerName : 0));
    jack_status_t status {};
    client = options.serverName.isNotEmpty()
                 ? jack_client_open (options.clientName.toRawUTF8(), openOptions, &status, options.serverName.toRawUTF8())
                 : jack_client_open (options.clientName.toRawUTF8(), openOptions, &status);

    if (client == nullptr)
    {
        error = "Cannot connect to the JACK server"
              + (options.serverName.isNotEmpty() ? " \"" + options.serverName + "\"" : juce::String())
              + ": is it running? (start it with jackd, QjackCtl or PipeWire's JACK support)";
        return false;
    }

    sampleRate = (double) jack_get_sample_rate (client);
    const int period = (int) jack_get_buffer_size (client);
    const int largest = juce::jmax (maxFrames, period);

    midiIn = jack_port_register (client, "midi_in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    midiOut = jack_port_register (client, "midi_out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);

    if (midiIn == nullptr || midiOut == nullptr)
    {
        error = "Cannot register the MIDI ports with JACK";
        jack_client_close (client);
        client = nullptr;
        return false;
    }

    // Everything the process callback uses, at its largest, before it can run.
    silence.assign ((size_t) largest * 2, 0.0f);
    channels[0] = silence.data();
    channels[1] = silence.data() + largest;
    midiCapacity = (size_t) largest * 16 + 8192;
    midi.ensureSize (midiCapacity);
    held.ensureSize (midiCapacity);
    playHead.setSampleRate (sampleRate);
    leadClock.setSampleRate (sampleRate);

    processor.setPlayConfigDetails (0, 2, sampleRate, largest);
    processor.setNonRealtime (false);
    processor.prepareToPlay (sampleRate, largest);
    processor.setPlayHead (&playHead);

    jack_set_process_callback (client, processCallback, this);
    jack_on_info_shutdown (client, shutdownCallback, this);
    jack_set_xrun_callback (client, xrunCallback, this);

    if (options.timebaseMaster)
    {
        if (jack_set_timebase_callback (client, 0, timebaseCallback, this) != 0)
        {
            error = "Cannot become JACK's timebase master";
            jack_client_close (client);
            client = nullptr;
            return false;
        }

        leading = true;
    }

    return ! activateNow || activate (error);
}

bool JackSession::activate (juce::String& error)
{
    if (client == nullptr)
    {
        error = "Not connected to JACK";
        return false;
    }

    if (jack_activate (client) != 0)
    {
        error = "Cannot activate the JACK client";
        jack_client_close (client);
        client = nullptr;
        return false;
    }

    active = true;
    return true;
}

juce::StringArray JackSession::connect (const juce::StringArray& inPatterns, const juce::StringArray& outPatterns)
{
    juce::StringArray problems;

    if (client == nullptr)
        return problems;

    auto connectAll = [&] (const juce::String& pattern, bool toOurInput)
    {
        const char* ours = jack_port_name (toOurInput ? midiIn : midiOut);
        juce::StringArray others;

        // A full port name first, as it stands (names may hold characters a
        // pattern would read otherwise), then as a pattern.
        if (auto* exact = jack_port_by_name (client, pattern.toRawUTF8()))
        {
            others.add (jack_port_name (exact));
        }
        else if (const char** found = jack_get_ports (client, pattern.toRawUTF8(), JACK_DEFAULT_MIDI_TYPE,
                                                      toOurInput ? JackPortIsOutput : JackPortIsInput))
        {
            for (auto** p = found; *p != nullptr; ++p)
                others.add (*p);

            jack_free (found);
        }

        // Never our own output into our own input.
        others.removeString (jack_port_name (midiIn));
        others.removeString (jack_port_name (midiOut));

        if (others.isEmpty())
        {
            problems.add ("No JACK MIDI port matches \"" + pattern + "\"");
            return;
        }

        for (const auto& other : others)
        {
            const int result = toOurInput ? jack_connect (client, other.toRawUTF8(), ours)
                                          : jack_connect (client, ours, other.toRawUTF8());

            if (result != 0 && result != EEXIST)
                problems.add ("Cannot connect " + juce::String (ours) + (toOurInput ? " from " : " to ") + other);
        }
    };

    for (const auto& pattern : inPatterns)
        connectAll (pattern, true);

    for (const auto& pattern : outPatterns)
        connectAll (pattern, false);

    return problems;
}

void JackSession::close()
{
    if (client == nullptr)
        return;

    if (active && ! serverGone.load())
    {
        // Let the process callback end the sounding note and send all
        // notes off, and wait (at most a second) until that has gone out,
        // a period later too where the port was full.
        ending.store (true, std::memory_order_release);

        for (int i = 0; i < 100 && endingPeriods.load() < 3 && ! serverGone.load(); ++i)
            juce::Thread::sleep (10);

        if (leading)
            jack_release_timebase (client);

        jack_deactivate (client);
    }

    active = false;

    // A server that stopped answering would keep jack_client_close waiting for ever.
    if (! unreachable)
        jack_client_close (client);

    client = nullptr;
    processor.setPlayHead (nullptr);
}

//==============================================================================
struct JackSession::Probe
{
    std::atomic<int> answer { 0 };     // 0: waiting, 1: the server is there, 2: it is not
    juce::uint32 startedAt = 0;
};

void JackSession::watch (juce::uint32 nowMs)
{
    if (client == nullptr || ! active || serverGone.load())
        return;

    if (const auto count = periods.load (std::memory_order_relaxed); count != periodsSeen || periodSeenAt == 0)
    {
        periodsSeen = count;
        periodSeenAt = nowMs;
        probe.reset();
        return;
    }

    if (nowMs - periodSeenAt < stallMs)
        return;

    if (probe == nullptr)
    {
        // A client of our own that only connects: it fails at once where the
        // server is gone, and may hang where it hangs, so not on this thread.
        probe = std::make_shared<Probe>();
        probe->startedAt = nowMs;
        std::thread ([p = probe, name = serverName.toStdString()]
                     {
                         jack_status_t status {};
                         auto* c = name.empty() ? jack_client_open ("qvkrt-probe", JackNoStartServer, &status)
                                                : jack_client_open ("qvkrt-probe", (jack_options_t) (JackNoStartServer | JackServerName),
                                                                    &status, name.c_str());
                         if (c != nullptr)
                             jack_client_close (c);

                         p->answer.store (c != nullptr ? 1 : 2);
                     }).detach();
        return;
    }

    const int answer = probe->answer.load();

    if (answer == 1)
    {
        // There, and not running us (stopped, or busy elsewhere): ask again later.
        probe.reset();
        periodSeenAt = nowMs;
    }
    else if (answer == 2 || nowMs - probe->startedAt > probeTimeoutMs)
    {
        const juce::String reason = answer == 2 ? "no period for " + juce::String ((nowMs - periodSeenAt) / 1000) + " s and the server cannot be reached"
                                                : "no period for " + juce::String ((nowMs - periodSeenAt) / 1000) + " s and the server does not answer";
        reason.copyToUTF8 (shutdownText, sizeof (shutdownText) - 1);
        unreachable = true;
        serverGone.store (true);
    }
}

void JackSession::startTransport()
{
    if (client != nullptr && ! serverGone.load())
        jack_transport_start (client);
}

void JackSession::stopTransport()
{
    if (client != nullptr && ! serverGone.load())
        jack_transport_stop (client);
}

JackSession::Display JackSession::getDisplay() const noexcept
{
    Display d;
    d.rolling = showRolling.load (std::memory_order_relaxed);
    d.masterValid = showMaster.load (std::memory_order_relaxed);
    d.quarterBpm = showBpm.load (std::memory_order_relaxed);
    d.beats = showBeats.load (std::memory_order_relaxed);
    d.beatsPerBar = showBeatsPerBar.load (std::memory_order_relaxed);
    d.beatType = showBeatType.load (std::memory_order_relaxed);
    return d;
}

juce::String JackSession::getShutdownReason() const
{
    return juce::String (shutdownText).trim();
}

//==============================================================================
int JackSession::processCallback (jack_nframes_t numFrames, void* arg)
{
    return static_cast<JackSession*> (arg)->process (numFrames);
}

void JackSession::timebaseCallback (jack_transport_state_t, jack_nframes_t, jack_position_t* pos, int, void* arg)
{
    static_cast<JackSession*> (arg)->fillTimebase (*pos);
}

void JackSession::shutdownCallback (jack_status_t, const char* reason, void* arg)
{
    auto* self = static_cast<JackSession*> (arg);

    if (reason != nullptr)
        std::strncpy (self->shutdownText, reason, sizeof (self->shutdownText) - 1);

    self->serverGone.store (true);
}

int JackSession::xrunCallback (void* arg)
{
    static_cast<JackSession*> (arg)->xruns.fetch_add (1, std::memory_order_relaxed);
    return 0;
}

void JackSession::fillTimebase (jack_position_t& pos) noexcept
{
    const double bpm = ownTempo.load (std::memory_order_relaxed);
    fillBarBeatTick (pos, leadClock.beatAt (pos.frame, bpm), bpm, beatsPerBar, beatType);
}

int JackSession::process (jack_nframes_t numFrames) noexcept
{
    periods.fetch_add (1, std::memory_order_relaxed);
    void* in = jack_port_get_buffer (midiIn, numFrames);
    void* out = jack_port_get_buffer (midiOut, numFrames);
    jack_midi_clear_buffer (out);
    writer.beginPeriod (out);   // a note-off the last period could not fit goes out first

    if ((size_t) numFrames * 2 > silence.size() || numFrames == 0)
        return 0;   // larger than any period JACK can have: nothing we could do without allocating

    // Incoming MIDI at its frames, up to half the pre-sized buffer (a MIDI
    // port cannot deliver more in a period at MIDI speeds anyway). What came
    // in while the transport was held goes first, at frame 0, and counts too.
    midi.clear();
    size_t used = 0;

    for (const auto event : held)
    {
        const size_t cost = (size_t) event.numBytes + sizeof (juce::int32) + sizeof (juce::uint16);

        if (used + cost > midiCapacity / 2)
            break;

        midi.addEvent (event.data, event.numBytes, 0);
        used += cost;
    }

    held.clear();
    const auto count = jack_midi_get_event_count (in);

    for (jack_nframes_t i = 0; i < count; ++i)
    {
        jack_midi_event_t event;

        // System-exclusive messages come in too: the plug-in's own switch
        // step recording and MIDI learn, as they do in every plug-in format.
        if (jack_midi_event_get (&event, in, i) != 0 || event.size == 0)
            continue;

        const size_t cost = event.size + sizeof (juce::int32) + sizeof (juce::uint16);

        if (used + cost > midiCapacity / 2)
            break;

        midi.addEvent (event.buffer, (int) event.size, (int) event.time);
        used += cost;
    }

    jack_position_t pos;
    const auto state = jack_transport_query (client, &pos);
    const bool end = ending.load (std::memory_order_acquire);

    // A relocation while rolling (a loop, a jump) makes JACK wait in its
    // starting state until every client is ready. The sequence holds still
    // meanwhile, as a DAW's does while it locates, and plays on from the new
    // position once the transport rolls; a stop ends it as always. The keys
    // played meanwhile are kept for then: a lost key-up would leave "Midi 2"'s
    // gate open, a lost step-recording note or message would be lost input.
    if (state == JackTransportStarting && wasRolling && ! end)
    {
        held.swapWith (midi);   // both pre-sized: nothing allocated
        return 0;
    }

    wasRolling = state == JackTransportRolling && ! end;

    JackPlayHead::Own own;
    own.bpm = ownTempo.load (std::memory_order_relaxed);
    own.beatsPerBar = beatsPerBar;
    own.beatType = beatType;
    playHead.forceStopped (end);
    // leading: our own clock, not what comes back
    playHead.update (state, pos, numFrames, own, leading, jack_last_frame_time (client));

    juce::AudioBuffer<float> audio (channels, 2, (int) numFrames);
    processor.processBlock (audio, midi);

    // The processor's events at their exact frames, in order, with room
    // kept for every note-off (a full port drops other messages first and
    // carries a release on to the next period).
    int releases = 0;

    for (const auto event : midi)
        if (MidiPortWriter::isRelease (event.data, event.numBytes))
            ++releases;

    const bool allNotesOffNow = end && endingPeriods.load (std::memory_order_relaxed) == 0;
    writer.keepRoomForReleases (releases + (allNotesOffNow ? 16 : 0));

    for (const auto event : midi)
    {
        const auto frame = (jack_nframes_t) juce::jlimit (0, (int) numFrames - 1, event.samplePosition);
        writer.write (frame, event.data, event.numBytes);
    }

    if (end)
    {
        if (allNotesOffNow)
        {
            // All notes off on every channel, after the processor's own note-off.
            for (juce::uint8 channel = 0; channel < 16; ++channel)
            {
                const juce::uint8 allNotesOff[] = { (juce::uint8) (0xb0 | channel), 123, 0 };
                writer.write (numFrames - 1, allNotesOff, (int) sizeof (allNotesOff));
            }
        }

        endingPeriods.fetch_add (1, std::memory_order_release);
    }

    showRolling.store (playHead.isRolling(), std::memory_order_relaxed);
    showMaster.store (playHead.hasMaster(), std::memory_order_relaxed);
    showBpm.store (playHead.getQuarterBpm(), std::memory_order_relaxed);
    showBeats.store (playHead.getBeats(), std::memory_order_relaxed);
    showBeatsPerBar.store (playHead.getBeatsPerBar(), std::memory_order_relaxed);
    showBeatType.store (playHead.getBeatType(), std::memory_order_relaxed);
    return 0;
}
