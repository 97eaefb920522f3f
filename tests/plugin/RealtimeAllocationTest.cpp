// The audio thread must not allocate once the processor is prepared. This
// file replaces the global allocation functions of the test binary with
// versions that count calls made while the calling thread has counting
// switched on; on every other thread, and outside the counted sections, they
// behave as usual. The library's own heap blocks use malloc and realloc
// directly, so those are counted too.

#include "ProcessorHarness.h"

#include "plugin/RemoteSysEx.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

// Sanitizers bring their own allocator; the counting versions stay out of
// such builds and the tests below are skipped there.
#if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__)
 #define QVKRT_COUNT_ALLOCATIONS 0
#else
 #define QVKRT_COUNT_ALLOCATIONS 1
#endif

namespace
{
    // Switch for the current thread only: allocations are counted just on a thread that has set
    // it, so the test's main thread and any other thread never add to the count.
    thread_local bool countingOnThisThread = false;
    // Shared by all threads, but only ever raised by a thread whose switch is on; relaxed
    // increments suffice because the same thread reads the total after switching counting off.
    std::atomic<long> allocationCount { 0 };
}

#if QVKRT_COUNT_ALLOCATIONS
// The C library's underlying entry points, called directly so the replaced malloc, realloc and
// calloc below reach the real allocator instead of calling themselves.
extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_calloc (size_t, size_t);
    void __libc_free (void*);
}

namespace
{
    // First step of every counting replacement; noexcept so the nothrow forms of new can use it
    // too.
    inline void noteAllocation() noexcept
    {
        if (countingOnThisThread)
            allocationCount.fetch_add (1, std::memory_order_relaxed);
    }

    // Backs the throwing operator new and new[]: a zero-byte request becomes one byte so each call
    // returns a distinct non-null pointer, and a failed allocation throws std::bad_alloc as those
    // forms must.
    void* allocateOrThrow (std::size_t n)
    {
        noteAllocation();

        if (auto* p = __libc_malloc (n != 0 ? n : 1))
            return p;

        throw std::bad_alloc();
    }

    // Backs the aligned forms of new. posix_memalign needs an alignment of at least sizeof
    // (void*), so a smaller request is raised to it: an alignment of 4 becomes 8 where pointers
    // are 8 bytes. A nonzero return means failure.
    void* allocateAligned (std::size_t n, std::align_val_t alignment)
    {
        noteAllocation();
        void* p = nullptr;

        if (posix_memalign (&p, juce::jmax (sizeof (void*), (std::size_t) alignment), n != 0 ? n : 1) != 0)
            throw std::bad_alloc();

        return p;
    }
}

// Replacing malloc, realloc and calloc themselves catches allocations that never pass through
// operator new, such as juce::HeapBlock's; releasing memory is not counted.
extern "C"
{
    void* malloc (size_t n)                { noteAllocation(); return __libc_malloc (n); }
    void* realloc (void* p, size_t n)      { noteAllocation(); return __libc_realloc (p, n); }
    void* calloc (size_t count, size_t n)  { noteAllocation(); return __libc_calloc (count, n); }
}

// Each allocating form of new goes through noteAllocation; none of the deletes below count
// anything.
void* operator new (std::size_t n)                                       { return allocateOrThrow (n); }
void* operator new[] (std::size_t n)                                     { return allocateOrThrow (n); }
void* operator new (std::size_t n, const std::nothrow_t&) noexcept       { noteAllocation(); return __libc_malloc (n != 0 ? n : 1); }
void* operator new[] (std::size_t n, const std::nothrow_t&) noexcept     { noteAllocation(); return __libc_malloc (n != 0 ? n : 1); }
void* operator new (std::size_t n, std::align_val_t a)                   { return allocateAligned (n, a); }
void* operator new[] (std::size_t n, std::align_val_t a)                 { return allocateAligned (n, a); }
// Blocks from __libc_malloc go back through __libc_free.
void operator delete (void* p) noexcept                                  { __libc_free (p); }
void operator delete[] (void* p) noexcept                                { __libc_free (p); }
void operator delete (void* p, std::size_t) noexcept                     { __libc_free (p); }
void operator delete[] (void* p, std::size_t) noexcept                   { __libc_free (p); }
// Aligned blocks come from posix_memalign, which std::free releases.
void operator delete (void* p, std::align_val_t) noexcept                { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept              { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept   { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
#endif

namespace
{
    /** A host reduced to what its audio thread does: no logging, no copies,
        a MIDI buffer sized once, as hosts size theirs. */
    class LeanHost
    {
    public:
        // Both the block size the processor is prepared for and the capacity of the audio buffer;
        // block() must not be asked for more samples than this.
        static constexpr int maxBlock = 1024;

        // All preparation happens here, before any measured work, so later blocks start with a
        // prepared processor and MIDI buffers that already have room.
        LeanHost()
        {
            processor.setRateAndBufferSizeDetails (48000.0, maxBlock);
            processor.prepareToPlay (48000.0, maxBlock);
            processor.setPlayHead (&playHead);
            // Room reserved once; clear() in block() keeps it, so adding output events during
            // processBlock does not have to grow the buffer.
            midi.ensureSize (32768);
            input.ensureSize (4096);
        }

        // playHead is declared after processor and so is destroyed first; clearing the pointer
        // keeps the processor from holding a dangling play head.
        ~LeanHost() { processor.setPlayHead (nullptr); }

        /** One block; returns the number of output events. */
        int block (int numSamples, bool withInput = false)
        {
            // The transport state the processor reads for this block, set on the fake play head
            // before processBlock runs.
            juce::AudioPlayHead::PositionInfo info;
            info.setIsPlaying (playing);
            info.setBpm (bpm);
            info.setPpqPosition (beat);
            info.setTimeInSamples (time);
            playHead.report = info;

            // Refers to the existing channel data, limited to numSamples, instead of making a new
            // buffer each block.
            juce::AudioBuffer<float> view (audio.getArrayOfWritePointers(), 2, numSamples);
            // Drops the previous block's events so only this block's output is counted.
            midi.clear();

            // Copies every event of input in at its own sample offset; -1 means up to the end of
            // input.
            if (withInput)
                midi.addEvents (input, 0, -1, 0);

            processor.processBlock (view, midi);

            int events = 0;

            // Counts all output events and, separately, note-ons, iterating in place without
            // copying the buffer.
            for (const auto metadata : midi)
            {
                ++events;
                noteOns += metadata.getMessage().isNoteOn() ? 1 : 0;
            }

            maxEventsInABlock = juce::jmax (maxEventsInABlock, events);

            // Beat and time advance only while playing, like a paused host. For example, 256
            // samples at 120 BPM add 256 × 120 / 2880000 ≈ 0.01067 beats.
            if (playing)
            {
                beat += numSamples * bpm / (60.0 * 48000.0);
                time += numSamples;
            }

            return events;
        }

        DararAudioProcessor processor;
        FakePlayHead playHead;
        juce::AudioBuffer<float> audio { 2, maxBlock };
        juce::MidiBuffer midi, input;
        bool playing = true;
        double bpm = 120.0, beat = 0.0;
        juce::int64 time = 0;
        int noteOns = 0, maxEventsInABlock = 0;
    };

    /** Runs warm-up and measured work on a thread of its own, as a host's
        audio thread would, and returns the allocations made by the measured part. */
    template <typename Warm, typename Measured>
    long allocationsOnAudioThread (Warm&& warmUp, Measured&& measured)
    {
        // Stays -1 unless the measured part runs to its end.
        long counted = -1;

        // Warm-up runs on the same thread but before counting starts, so one-off allocations of
        // first blocks are left out; only measured() runs with this thread's switch on.
        std::thread audioThread ([&]
        {
            warmUp();
            // Reset after warm-up so only the measured part is counted.
            allocationCount = 0;
            countingOnThisThread = true;
            measured();
            countingOnThisThread = false;
            counted = allocationCount.load();
        });

        // Joining makes the thread's write to counted visible here.
        audioThread.join();
        return counted;
    }
}

//==============================================================================
TEST (RealtimeAllocationTest, CountingSeesAllocations)
{
    if (! QVKRT_COUNT_ALLOCATIONS)
        GTEST_SKIP() << "allocation counting is off in sanitizer builds";

    const auto n = allocationsOnAudioThread ([] {}, []
    {
        auto* p = new int (3);
        delete p;
        juce::HeapBlock<char> block (100);
        juce::MidiBuffer buffer;
        buffer.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 0);
    });

    // A new int, a 100-byte HeapBlock and the first event of a fresh MidiBuffer each allocate, so
    // at least three counts show both operator new and malloc are intercepted.
    EXPECT_GE (n, 3);
}

TEST (RealtimeAllocationTest, AHostBufferNeverSizedIsSeenGrowingInsideProcessBlock)
{
    // The counter watches the processor's own output path: a host buffer
    // without room makes the first block with a note allocate.
    if (! QVKRT_COUNT_ALLOCATIONS)
        GTEST_SKIP() << "allocation counting is off in sanitizer builds";

    LeanHost host;
    // A fresh buffer throws away the room the constructor reserved.
    host.midi = juce::MidiBuffer();

    // No warm-up: the very first block has to put a note into the empty buffer.
    const auto n = allocationsOnAudioThread ([] {}, [&] { host.block (256); });

    EXPECT_GT (host.noteOns, 0);
    EXPECT_GT (n, 0);
}

TEST (RealtimeAllocationTest, PlayingAllocatesNothing)
{
    for (int blockSize : { 32, 256, 1024 })
    {
        LeanHost host;
        host.processor.setParamValueAt (ParamIndex::blockBase (0) + ParamIndex::seqSize, 1.0f);   // size 8
        host.processor.setParamValueAt (ParamIndex::swing, 0.8f);

        // Twenty warm-up blocks, then about 200000 samples whatever the block size, for example
        // 6250 blocks of 32 or 195 blocks of 1024.
        const auto n = allocationsOnAudioThread ([&] { for (int i = 0; i < 20; ++i) host.block (blockSize); },
                                                 [&] { for (int i = 0; i < 200000 / blockSize; ++i) host.block (blockSize); });

        EXPECT_EQ (n, 0) << "block size " << blockSize;
        // noteOns includes warm-up blocks; more than 20 shows the run produced notes at all.
        EXPECT_GT (host.noteOns, 20) << "block size " << blockSize;
    }
}

TEST (RealtimeAllocationTest, StoppingAndTheNoteOffSweepAllocateNothing)
{
    LeanHost host;
    int sweepEvents = 0;

    // Thirty playing blocks warm up; the measured part includes stopping, the sweep on the 50th
    // stopped block, and playing again for 100 blocks.
    const auto n = allocationsOnAudioThread ([&] { for (int i = 0; i < 30; ++i) host.block (256); }, [&]
    {
        host.playing = false;

        for (int i = 0; i < 60; ++i)
            sweepEvents = juce::jmax (sweepEvents, host.block (256));

        host.playing = true;

        for (int i = 0; i < 100; ++i)
            host.block (256);
    });

    EXPECT_EQ (n, 0);
    // The largest event count of one stopped block is the sweep's 128 notes, which shows the sweep
    // block fell inside the counted part.
    EXPECT_EQ (sweepEvents, 128) << "the sweep block was measured";
}

TEST (RealtimeAllocationTest, IncomingMidiAllocatesNothing)
{
    LeanHost host;
    host.processor.setTranspositionCentreKey (60);
    host.processor.setParamValueAt (ParamIndex::trigMode, 1.0f);   // Midi 2

    for (int i = 0; i < 16; ++i)
    {
        // Each block brings 48 events here: a note on each of the 16 channels, an all-notes-off
        // controller (123) and a note-off, 30 samples apart.
        host.input.addEvent (juce::MidiMessage::noteOn (1 + i % 16, 50 + i, (juce::uint8) 100), i * 30);
        host.input.addEvent (juce::MidiMessage::controllerEvent (1, 123, 0), i * 30 + 1);
        host.input.addEvent (juce::MidiMessage::noteOff (1, 50 + i), i * 30 + 20);
    }

    const juce::uint8 sysex[] = { 0x7e, 0x7f, 0x09, 0x01 };
    // A short SysEx message and one more note follow at samples 500 and 501.
    host.input.addEvent (juce::MidiMessage::createSysExMessage (sysex, (int) sizeof (sysex)), 500);
    host.input.addEvent (juce::MidiMessage::noteOn (1, 62, (juce::uint8) 90), 501);

    // The same input goes into every block, so incoming handling runs 400 times while counted.
    const auto n = allocationsOnAudioThread ([&] { for (int i = 0; i < 20; ++i) host.block (512, true); },
                                             [&] { for (int i = 0; i < 400; ++i) host.block (512, true); });

    EXPECT_EQ (n, 0);
    EXPECT_GT (host.noteOns, 0);
}

TEST (RealtimeAllocationTest, HostAutomationOnTheAudioThreadAllocatesNothing)
{
    LeanHost host;
    auto& params = host.processor.getParameters();
    // One index from many kinds of parameter: step lanes, block size, swing, scale, output
    // channel, chainer settings, aux targets, transposition and snapshot selection.
    const int automated[] = {
        ParamIndex::stepParam (0, ParamIndex::pitch, 0), ParamIndex::stepParam (1, ParamIndex::gate, 3),
        ParamIndex::blockBase (2) + ParamIndex::seqSize, ParamIndex::swing, ParamIndex::scale,
        ParamIndex::midiOutChannel, ParamIndex::chainerFirstStep, ParamIndex::chainerSeqDir,
        ParamIndex::auxTarget, ParamIndex::auxTargetSubMidi, ParamIndex::transposition,
        ParamIndex::blockBase (0) + ParamIndex::seqSnapshot,
    };

    int step = 0;
    auto automateAndPlay = [&] (int numBlocks)
    {
        for (int i = 0; i < numBlocks; ++i)
        {
            for (int index : automated)
                params[index]->setValue ((float) ((step * 7 + index) % 10) / 9.0f);

            ++step;
            // setValue runs on the same thread as processBlock, as it does when a host automates
            // from its audio thread.
            host.block (256);
        }
    };

    const auto n = allocationsOnAudioThread ([&] { automateAndPlay (20); }, [&] { automateAndPlay (400); });

    EXPECT_EQ (n, 0);
    EXPECT_GT (host.noteOns, 0);
}

TEST (RealtimeAllocationTest, StepRecordingAndLearnedControllersAllocateNothing)
{
    LeanHost host;
    // Block 1 records while swing waits for a controller, so both paths are live at once.
    host.processor.getStepRecorder().setRecordingBlock (0);
    host.processor.getMidiLearn().requestLearn (ParamIndex::swing);

    // Learning, a chord, the pedal and moves of two bound controllers, in every block.
    for (int i = 0; i < 8; ++i)
    {
        // Per 60-sample group: controller 7 on channel 1, controller 8 on channel 2, a two-note
        // chord, and the sustain pedal (64) down or up by turns.
        host.input.addEvent (juce::MidiMessage::controllerEvent (1, 7, i * 15), i * 60);
        host.input.addEvent (juce::MidiMessage::controllerEvent (2, 8, 127 - i * 15), i * 60 + 5);
        host.input.addEvent (juce::MidiMessage::noteOn (1, 50 + i, (juce::uint8) 100), i * 60 + 10);
        host.input.addEvent (juce::MidiMessage::noteOn (1, 47 + i, (juce::uint8) 90), i * 60 + 11);
        host.input.addEvent (juce::MidiMessage::controllerEvent (1, 64, (i % 2) * 127), i * 60 + 30);
    }

    // Also asks, through the plug-in's own SysEx, to learn a gate step.
    host.input.addEvent (RemoteSysEx::make (RemoteSysEx::learn, ParamIndex::stepParam (1, ParamIndex::gate, 2)), 0);

    const auto n = allocationsOnAudioThread ([&] { for (int i = 0; i < 20; ++i) host.block (512, true); },
                                             [&] { for (int i = 0; i < 400; ++i) host.block (512, true); });

    EXPECT_EQ (n, 0);
    // Controller 7 on channel 1, the first one sent, is bound to swing.
    EXPECT_EQ (host.processor.getMidiLearn().getSlotOf (ParamIndex::swing), MidiLearn::slotOf (0, 7));
    EXPECT_TRUE (host.processor.getStepRecorder().hasPendingSteps());
}
