#include "StressSupport.h"

#include "engine/ParamIndex.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

namespace juce
{
// JUCE's own message pump, as the GUI tests use it.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace stress
{
//==============================================================================
Settings& Settings::get()
{
    // A function-local static is initialised once and thread-safely; the environment is read only
    // then. atof and atoi yield 0 for text that is not a number.
    static Settings settings = []
    {
        Settings s;

        if (const auto* v = std::getenv ("QVKRT_STRESS_SECONDS"))
            s.soakSeconds = std::atof (v);

        if (const auto* v = std::getenv ("QVKRT_STRESS_EDITOR_CYCLES"))
            s.editorCycles = std::atoi (v);

        if (const auto* v = std::getenv ("QVKRT_STRESS_SEED"))
            s.seed = (std::uint32_t) std::strtoul (v, nullptr, 10);

        return s;
    }();

    return settings;
}

void Settings::parse (int& argc, char** argv)
{
    // Matches only an exact name followed by '=': "--seed=42" yields "42", while "--seeds=4" and
    // "--seed" yield null.
    auto valueOf = [] (const char* arg, const char* name) -> const char*
    {
        const auto length = std::strlen (name);
        return std::strncmp (arg, name, length) == 0 && arg[length] == '=' ? arg + length + 1 : nullptr;
    };

    // Recognised options are removed and the rest are packed to the front from index 1, keeping
    // argv[0], so argc shrinks and Google Test sees only its own options.
    int kept = 1;

    for (int i = 1; i < argc; ++i)
    {
        if (const auto* v = valueOf (argv[i], "--seconds"))
            soakSeconds = std::atof (v);
        else if (const auto* c = valueOf (argv[i], "--editor-cycles"))
            editorCycles = std::atoi (c);
        else if (const auto* s = valueOf (argv[i], "--seed"))
            seed = (std::uint32_t) std::strtoul (s, nullptr, 10);
        else
            argv[kept++] = argv[i];
    }

    argc = kept;

    // Seed 0 means "random". OR-ing with 1 makes the drawn seed odd and so never 0.
    if (seed == 0)
        seed = std::random_device{}() | 1u;
}

bool hasDisplay()
{
    return ! juce::Desktop::getInstance().getDisplays().displays.isEmpty();
}

void runMessageLoop (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;

    // When the queue is empty, the loop sleeps for 1 ms instead of spinning until the deadline.
    while (juce::Time::getMillisecondCounterHiRes() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

//==============================================================================
HostAudioThread::HostAudioThread (DararAudioProcessor& p, std::uint32_t seed, int maxBlock, double rate)
    : processor (p), maxBlockSize (maxBlock), sampleRate (rate), rng (seed)
{
    // Rate and block size are set before prepareToPlay, which then receives the same values.
    processor.setRateAndBufferSizeDetails (sampleRate, maxBlockSize);
    processor.prepareToPlay (sampleRate, maxBlockSize);

    playHead.info.setBpm (120.0);
    playHead.info.setTimeSignature (juce::AudioPlayHead::TimeSignature {});
    playHead.info.setPpqPosition (0.0);
    playHead.info.setTimeInSamples (0);
    playHead.info.setIsPlaying (true);
    processor.setPlayHead (&playHead);
}

HostAudioThread::~HostAudioThread()
{
    stop();
    // The thread is stopped first, so no block is in flight when the play head is removed and
    // resources are released.
    processor.setPlayHead (nullptr);
    processor.releaseResources();
}

void HostAudioThread::start()
{
    shouldStop = false;
    thread = std::thread ([this] { run(); });
}

void HostAudioThread::stop()
{
    shouldStop = true;

    if (thread.joinable())
        thread.join();
}

void HostAudioThread::run()
{
    // Allocated at the largest block size, so the later setSize calls with avoidReallocating never
    // allocate on this thread.
    juce::AudioBuffer<float> audio (2, maxBlockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (8192);

    std::uniform_int_distribution<int> blockLength (1, maxBlockSize);
    std::uniform_real_distribution<double> unit (0.0, 1.0);

    double ppq = 0.0;
    std::int64_t samples = 0;
    double bpm = 120.0;
    int bypassedBlocksLeft = 0;
    bool heldNote = false;

    while (! shouldStop.load())
    {
        // One block in five has the maximum length; the others have any length from 1 to the
        // maximum.
        const int n = unit (rng) < 0.2 ? maxBlockSize : blockLength (rng);

        // The transport: stops and starts, tempo changes, now and then a jump.
        if (! keepPlaying.load() && unit (rng) < 0.002)
            playing = ! playing.load();

        if (keepPlaying.load())
            playing = true;

        if (unit (rng) < 0.003)
            bpm = 40.0 + 200.0 * unit (rng);

        if (unit (rng) < 0.001)
            ppq = std::floor (ppq) + 16.0 * unit (rng);

        const bool isPlaying = playing.load();
        playHead.info.setIsPlaying (isPlaying);
        playHead.info.setBpm (bpm);
        playHead.info.setPpqPosition (ppq);
        playHead.info.setTimeInSamples (samples);

        // Incoming MIDI: notes that drive the trigger modes and the
        // transposition, controllers and other messages that must be ignored.
        midi.clear();

        // Three draws per block, with cumulative odds: 5% note-on, then 5% note-off (only after a
        // note-on), 2% controller, 1% all-notes-off, otherwise nothing. A note-off uses fresh
        // random channel and note values.
        for (int i = 0; i < 3; ++i)
        {
            const auto r = unit (rng);
            const int pos = (int) (unit (rng) * n);
            const int channel = 1 + (int) (unit (rng) * 16.0);
            const int note = 36 + (int) (unit (rng) * 48.0);

            if (r < 0.05)
            {
                midi.addEvent (juce::MidiMessage::noteOn (channel, note, (juce::uint8) (1 + unit (rng) * 126.0)), pos);
                heldNote = true;
            }
            else if (r < 0.10 && heldNote)
            {
                midi.addEvent (juce::MidiMessage::noteOff (channel, note), pos);
                heldNote = false;
            }
            else if (r < 0.12)
            {
                midi.addEvent (juce::MidiMessage::controllerEvent (channel, (int) (unit (rng) * 128.0), 64), pos);
            }
            else if (r < 0.13)
            {
                midi.addEvent (juce::MidiMessage::allNotesOff (channel), pos);
            }
        }

        audio.setSize (2, n, false, false, true);

        // A bypass run of 1 to 50 blocks starts with a chance of one in a thousand per block, and
        // only when no run is under way.
        if (bypassedBlocksLeft == 0 && unit (rng) < 0.001)
            bypassedBlocksLeft = 1 + (int) (unit (rng) * 50.0);

        if (bypassedBlocksLeft > 0)
        {
            --bypassedBlocksLeft;
            processor.processBlockBypassed (audio, midi);
        }
        else
        {
            processor.processBlock (audio, midi);
        }

        // After processing, the same buffer holds the processor's output, and that output is what
        // gets checked.
        checkOutput (midi, n);
        ++blocks;

        if (isPlaying)
            ppq += (double) n / sampleRate * bpm / 60.0;

        samples += n;

        // Faster than real time, but leaving the other threads room to run.
        std::this_thread::sleep_for (std::chrono::microseconds ((std::int64_t) (n * 250000.0 / sampleRate)));
    }
}

// An event is bad if its position lies outside 0 to numSamples - 1, its channel outside 1 to 16,
// or it is not a note, controller or pitch-wheel message. All-notes-off is a controller and so
// passes.
void HostAudioThread::checkOutput (const juce::MidiBuffer& midi, int numSamples)
{
    for (const auto metadata : midi)
    {
        ++outputEvents;
        const auto message = metadata.getMessage();
        const bool inBlock = metadata.samplePosition >= 0 && metadata.samplePosition < numSamples;
        const bool onChannel = message.getChannel() >= 1 && message.getChannel() <= 16;
        const bool known = message.isNoteOnOrOff() || message.isController() || message.isPitchWheel();

        if (message.isNoteOn())
            ++noteOns;

        if (! inBlock || ! onChannel || ! known)
            ++badEvents;
    }
}

//==============================================================================
HostAutomationThread::HostAutomationThread (DararAudioProcessor& p, std::uint32_t seed)
    : processor (p), rng (seed)
{
}

HostAutomationThread::~HostAutomationThread()
{
    stop();
}

void HostAutomationThread::start()
{
    shouldStop = false;
    thread = std::thread ([this] { run(); });
}

void HostAutomationThread::stop()
{
    shouldStop = true;

    if (thread.joinable())
        thread.join();
}

void HostAutomationThread::run()
{
    std::uniform_int_distribution<int> anyParameter (0, ParamIndex::numParams - 1);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);

    // One gesture carries numValues changes; a null parameter is skipped without counting any
    // change.
    auto automate = [&] (int index, int numValues)
    {
        auto* parameter = processor.getParameterAt (index);

        if (parameter == nullptr)
            return;

        parameter->beginChangeGesture();

        for (int i = 0; i < numValues; ++i)
        {
            // Switches and choices are mostly sent at their ends (a switch
            // is on for any value above 0), ramps anywhere in between.
            const auto r = unit (rng);
            // 20% of values are 0, 20% are 1, and the rest are uniform in between.
            parameter->setValueNotifyingHost (r < 0.2f ? 0.0f : r < 0.4f ? 1.0f : unit (rng));
            ++changes;
        }

        parameter->endChangeGesture();
    };

    while (! shouldStop.load())
    {
        // One loop in a hundred sweeps every parameter, checking the stop flag before each one.
        if (unit (rng) < 0.01f)
        {
            // All 216 in a row, as a host plays back a whole automation snapshot.
            for (int i = 0; i < ParamIndex::numParams && ! shouldStop.load(); ++i)
                automate (i, 1);
        }
        else
        {
            // Otherwise one random parameter gets a gesture of 1 to 8 values.
            automate (anyParameter (rng), 1 + (int) (unit (rng) * 8.0f));
        }

        // Some thousand changes a second: far more than any real automation.
        std::this_thread::sleep_for (std::chrono::microseconds (500 + (int) (unit (rng) * 2500.0f)));
    }
}

//==============================================================================
HostedEditor::HostedEditor (DararAudioProcessor& processor, bool inWindow)
    : editor (processor.createEditorIfNeeded())
{
    // With no editor created, the constructor and destructor both do nothing.
    if (editor == nullptr)
        return;

    // The smallest size the corner allows: the same components and timers,
    // but far fewer pixels to paint in the instrumented builds.
    editor->setSize (424, 312);

    if (inWindow)
    {
        editor->setOpaque (true);
        editor->addToDesktop (juce::ComponentPeer::windowIsResizable | juce::ComponentPeer::windowHasTitleBar);
        editor->setTopLeftPosition (20, 20);
        editor->setVisible (true);
    }
}

// The editor leaves the desktop first, and the processor is then told before the deletion, so
// getActiveEditor returns null once the editor is gone.
HostedEditor::~HostedEditor()
{
    if (editor == nullptr)
        return;

    if (editor->isOnDesktop())
        editor->removeFromDesktop();

    // What every plug-in wrapper does before it deletes the editor.
    editor->processor.editorBeingDeleted (editor.get());
    editor.reset();
}
} // namespace stress
