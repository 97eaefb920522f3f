// Random sequences of editing operations, run through the processor's own
// operations and through a model of what they must do (PatternOracle), with
// every parameter, every stored snapshot value, the seed, the preset name and
// the undo and redo availability compared after every operation. A failing
// sequence is shrunk to a short one and printed.
//
// QVKRT_UNDO_SEQUENCES (default 1500), QVKRT_UNDO_LENGTH (default 40) and
// QVKRT_UNDO_SEED (default 1) choose a longer or another run.

#include "PatternOracle.h"
#include "StateTestSupport.h"

#include "state/PresetFileActions.h"

#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

using namespace StateTest;

namespace
{
//==============================================================================
/** A host thread: runs one job at a time, waiting for it to finish. */
class HostThread
{
public:
    // The worker starts running loop() at once; it is declared after mutex, wake, job and quit, so
    // those members are constructed before the thread can touch them.
    HostThread() : worker ([this] { loop(); }) {}

    // quit is set under the lock so that loop()'s wait predicate sees it, and the thread is joined
    // before the members it uses are destroyed. A job is never pending here, because run() blocks
    // its caller until the job is cleared.
    ~HostThread()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            quit = true;
        }
        wake.notify_all();
        worker.join();
    }

    // Hands one job to the worker and blocks until the worker sets job back to null. Because the
    // caller waits, a job may capture the caller's locals by reference, as SequenceRun::apply does
    // with &op and &saved. Both sides wait on the same condition variable, so notify_all is used
    // to wake whichever side is waiting.
    void run (std::function<void()> fn)
    {
        std::unique_lock<std::mutex> lock (mutex);
        job = std::move (fn);
        wake.notify_all();
        wake.wait (lock, [this] { return job == nullptr; });
    }

private:
    // The worker holds the mutex while the job runs, so run()'s caller stays blocked for the whole
    // job. A job must therefore not call run() on the same HostThread, because the mutex is not
    // recursive.
    void loop()
    {
        std::unique_lock<std::mutex> lock (mutex);

        for (;;)
        {
            // The predicate covers spurious wakeups, and also a job that was stored before the
            // worker reached this wait.
            wake.wait (lock, [this] { return quit || job != nullptr; });

            // quit is tested before job, so the loop ends even if a job were stored at the same
            // moment.
            if (quit)
                return;

            job();
            // Clearing job is the signal that run() waits for. It happens only after the job has
            // returned.
            job = nullptr;
            wake.notify_all();
        }
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::function<void()> job;
    bool quit = false;
    // Must stay the last member so that the thread starts only after the state it reads exists.
    std::thread worker;
};

//==============================================================================
enum class Kind
{
    // Every kind has a case in describe() and in SequenceRun::apply(), and OpGenerator::next()
    // produces each of them. A new kind needs all three places.
    editorSet, hostSet, pasteBlocks, pasteChain, laneOp, laneOpAllBlocks, chainOp, rotate, initialiseAll,
    saveState, restoreState, restoreStateOnHostThread, roundTrip, savePreset, loadPreset, changeSeed,
    undo, redo, closeStep
};

// The meaning of a to d depends on kind. For sets, a is a parameter index. For pasteBlocks they
// are source block, source snapshot, target block and target snapshot. For the lane and chain
// operations, c picks random (0) or reset. For save, restore and preset operations, a is a slot.
// Brace initialisation fills kind, then a, b, c and d in order.
struct Op
{
    Kind kind;
    int a = 0, b = 0, c = 0, d = 0;
    float value = 0.0f;
    juce::int64 seed = 0;
};

// A function-local static, built once on first use and shared by describe(), the generator and the
// named-operation helpers further down.
const ParamLayoutTable& table()
{
    static const ParamLayoutTable t;
    return t;
}

// Gives the readable form of one operation for the failure report. Parameter values are printed
// with 9 decimals, so that close values can be told apart.
juce::String describe (const Op& op)
{
    const auto param = [&] { return table().getIdentifier (op.a) + " = " + juce::String (op.value, 9); };

    switch (op.kind)
    {
        case Kind::editorSet:                return "editor sets " + param();
        case Kind::hostSet:                  return "host sets " + param();
        case Kind::pasteBlocks:              return "paste block " + juce::String (op.a) + " snapshot " + juce::String (op.b)
                                                  + " to block " + juce::String (op.c) + " snapshot " + juce::String (op.d);
        case Kind::pasteChain:               return "paste chain snapshot " + juce::String (op.a) + " to " + juce::String (op.b);
        case Kind::laneOp:                   return juce::String (op.c == 0 ? "random" : "reset") + " block " + juce::String (op.a)
                                                  + " lane " + juce::String (op.b);
        case Kind::laneOpAllBlocks:          return juce::String (op.c == 0 ? "random" : "reset") + " lane " + juce::String (op.b) + " of all blocks";
        case Kind::chainOp:                  return juce::String (op.c == 0 ? "random" : "reset") + " chain";
        case Kind::rotate:                   return "rotate block " + juce::String (op.a) + (op.b == 0 ? " left" : " right");
        case Kind::initialiseAll:            return "initialise all";
        case Kind::saveState:                return "save host state " + juce::String (op.a);
        case Kind::restoreState:             return "restore host state " + juce::String (op.a);
        case Kind::restoreStateOnHostThread: return "restore host state " + juce::String (op.a) + " on a host thread";
        case Kind::roundTrip:                return "save and restore the host state";
        case Kind::savePreset:               return "save preset " + juce::String (op.a);
        case Kind::loadPreset:               return "load preset " + juce::String (op.a);
        case Kind::changeSeed:               return "seed box: " + juce::String (op.seed);
        case Kind::undo:                     return "undo";
        case Kind::redo:                     return "redo";
        case Kind::closeStep:                return "50 ms pass (the undo step closes)";
    }

    // Reached only for a value outside the enum. It gives the function a return after the switch.
    return {};
}

// Numbers the operations from 1, the same way the failure message counts "after operation n".
juce::String describe (const std::vector<Op>& ops)
{
    juce::String text;

    for (size_t i = 0; i < ops.size(); ++i)
        text << "  " << (int) i + 1 << ". " << describe (ops[i]) << "\n";

    return text;
}

//==============================================================================
/** Random operations, weighted towards what a user does most: step edits,
    snapshot switches, steps closing, undo and redo. */
class OpGenerator
{
public:
    explicit OpGenerator (juce::int64 seed) : rng (seed) {}

    // A single draw in 0..99 picks the kind by cumulative thresholds. The shares are 28% editor
    // sets, 8% host sets, 8% selector moves, 14% step closes, 10% undo and 6% redo, then the rarer
    // operations. The last 4% (96..99) fall through to changeSeed. For example, r = 60 passes 58
    // but not 68, giving undo.
    Op next()
    {
        const int r = rng.nextInt (100);

        if (r < 28)  return set (Kind::editorSet);
        if (r < 36)  return set (Kind::hostSet);
        if (r < 44)  return selector (rng.nextBool() ? Kind::editorSet : Kind::hostSet);
        if (r < 58)  return { Kind::closeStep };
        if (r < 68)  return { Kind::undo };
        if (r < 74)  return { Kind::redo };
        // choice(4) yields 0 or 1..3, and choice(10) yields 0 or 1..9. A 0 stands for a box with
        // nothing chosen.
        if (r < 76)  return { Kind::pasteBlocks, choice (4), choice (10), choice (4), choice (10) };
        if (r < 78)  return { Kind::pasteChain, choice (9), choice (10) };
        // Block 1..3, lane 0..6, and c 0 or 1 for random or reset.
        if (r < 81)  return { Kind::laneOp, 1 + rng.nextInt (3), rng.nextInt (7), rng.nextInt (2) };
        if (r < 82)  return { Kind::laneOpAllBlocks, 0, rng.nextInt (7), rng.nextInt (2) };
        if (r < 83)  return { Kind::chainOp, 0, 0, rng.nextInt (2) };
        if (r < 85)  return { Kind::rotate, 1 + rng.nextInt (3), rng.nextInt (2) };
        if (r < 86)  return { Kind::initialiseAll };
        if (r < 88)  return { Kind::saveState, rng.nextInt (3) };
        if (r < 90)  return { Kind::restoreState, rng.nextInt (3) };
        if (r < 91)  return { Kind::restoreStateOnHostThread, rng.nextInt (3) };
        if (r < 93)  return { Kind::roundTrip };
        if (r < 94)  return { Kind::savePreset, rng.nextInt (2) };
        if (r < 96)  return { Kind::loadPreset, rng.nextInt (2) };

        Op op { Kind::changeSeed };
        const int s = rng.nextInt (6);
        // Besides a random seed in 1..999999, it mixes in fixed edge values: zero, one above the
        // 32-bit signed range, a negative one and a small one.
        op.seed = s == 0 ? 0 : s == 1 ? 3000000000LL : s == 2 ? -5 : s == 3 ? 7 : 1 + rng.nextInt (999999);
        return op;
    }

private:
    /** A copy/paste box's choice: mostly something chosen, sometimes nothing. */
    int choice (int items)   { return rng.nextInt (8) == 0 ? 0 : 1 + rng.nextInt (items - 1); }

    // Half the time any float in [0, 1). Otherwise it is a whole position k / end with k in
    // 0..end, where end is the range's top. For example, end 7 gives 0, 1/7, ... 7/7. This
    // exercises values that land exactly on a step of the range.
    float valueFor (int index)
    {
        const auto end = table().getRange (index).end;

        if (rng.nextBool())
            return rng.nextFloat();

        return (float) rng.nextInt ((int) end + 1) / end;
    }

    // The index mix is 55% block 0's steps, 20% any of blocks 0..2, 10% the 16 chain steps and 15%
    // any parameter. Within block 0, two thirds of draws use lane 3 or 4, and a third use any of
    // lanes 0..6. Steps are 0..7.
    Op set (Kind kind)
    {
        Op op { kind };
        const int r = rng.nextInt (100);

        if (r < 55)        // block 1, mostly velocity and gate: the steps the issue was found with
            op.a = PatternOracle::stepParam (0, rng.nextInt (3) == 0 ? rng.nextInt (7) : 3 + rng.nextInt (2), rng.nextInt (8));
        else if (r < 75)   // any block's steps
            op.a = PatternOracle::stepParam (rng.nextInt (3), rng.nextInt (7), rng.nextInt (8));
        else if (r < 85)   // chain steps
            op.a = PatternOracle::firstChainParam + rng.nextInt (16);
        else               // anything
            op.a = rng.nextInt (PatternOracle::numParams);

        op.value = valueFor (op.a);
        return op;
    }

    // which 4 picks the chain selector. 0 and 1 pick that block's selector, and jmin maps both 2
    // and 3 to block 2, so block 2's selector comes up twice as often. Three quarters of values
    // are k/7 for k in 0..7; the rest are any float in [0, 1).
    Op selector (Kind kind)
    {
        Op op { kind };
        const int which = rng.nextInt (5);
        op.a = which == 4 ? PatternOracle::chainSelectorParam : PatternOracle::selectorParam (juce::jmin (which, 2));

        // Mostly the editor's whole snapshot numbers, sometimes a host's in-between value.
        op.value = rng.nextInt (4) == 0 ? rng.nextFloat() : (float) rng.nextInt (8) / 7.0f;
        return op;
    }

    // One generator per sequence. The whole operation list follows from the seed given to the
    // constructor.
    juce::Random rng;
};

//==============================================================================
/** One sequence: the processor, the model, the states and presets saved so far. */
class SequenceRun
{
public:
    // The processor's generator is seeded with the same seed the model gets, so random lane and
    // chain operations can draw the same numbers on both sides.
    SequenceRun (juce::int64 seed, HostThread& hostThread, const juce::File& presetFolder)
        : model (seed), host (hostThread), folder (presetFolder)
    {
        processor.getRandom().setSeed (seed);
    }

    /** Applies one operation to both; returns the first difference, if any. */
    juce::String apply (const Op& op)
    {
        // Each case performs the operation on the processor first and on the model second. Then
        // the whole state, undo and redo availability included, is compared.
        auto& p = processor;

        switch (op.kind)
        {
            case Kind::editorSet:
            {
                // The begin/end gesture pair wraps the notifying set, as an editor control does.
                auto* param = p.getParameterAt (op.a);
                param->beginChangeGesture();
                param->setValueNotifyingHost (op.value);
                param->endChangeGesture();
                model.setParameter (op.a, op.value);
                break;
            }
            case Kind::hostSet:
            {
                auto* param = p.getParameterAt (op.a);
                // The host path sets the value without a gesture and on the host thread. Capturing
                // &op is fine only because run() waits for the job to finish.
                host.run ([param, &op] { param->setValue (op.value); param->sendValueChangedMessageToListeners (op.value); });
                model.setParameter (op.a, op.value);
                break;
            }
            case Kind::pasteBlocks:
                // The paste boxes are assigned on both sides at once, so the processor and the
                // model paste with the same choices.
                p.copyFromBlock = model.copyFromBlock = op.a;
                p.copyFromSnap = model.copyFromSnap = op.b;
                p.pasteToBlock = model.pasteToBlock = op.c;
                p.pasteToSnap = model.pasteToSnap = op.d;
                p.pasteSeqBlockSnapshots();
                model.pasteBlockSnapshots();
                break;
            case Kind::pasteChain:
                p.chainCopyFrom = model.chainCopyFrom = op.a;
                p.chainPasteTo = model.chainPasteTo = op.b;
                p.pasteChainSnapshots();
                model.pasteChainSnapshots();
                break;
            case Kind::laneOp:
                p.rndRstSeqBlockLane (op.a, op.b, op.c);
                model.randomOrResetLane (op.a, op.b, op.c);
                break;
            case Kind::laneOpAllBlocks:
                p.rndRstLaneAllBlocks (op.b, op.c);
                model.randomOrResetLaneAllBlocks (op.b, op.c);
                break;
            case Kind::chainOp:
                p.rndRstBlockChainer (op.c);
                model.randomOrResetChain (op.c);
                break;
            case Kind::rotate:
                p.shiftSeqBlockSteps (op.a, op.b);
                model.rotate (op.a, op.b);
                break;
            case Kind::initialiseAll:
                p.initializeAllParams();
                model.initialiseAll();
                break;
            case Kind::saveState:
                // Writing to a slot replaces what was saved there before. The host chunk and the
                // model's own saved state are kept together.
                states[op.a] = { chunk (p), model.save() };
                break;
            case Kind::restoreState:
            case Kind::restoreStateOnHostThread:
                // An empty slot makes this a no-op on both sides, so generated sequences may
                // restore before any save.
                if (const auto& saved = states[op.a])
                {
                    if (op.kind == Kind::restoreState)
                        p.setStateInformation (saved->first.getData(), (int) saved->first.getSize());
                    else
                        host.run ([&] { p.setStateInformation (saved->first.getData(), (int) saved->first.getSize()); });

                    // Host-state restores pass true to the model, while preset loads below pass
                    // false.
                    model.restore (saved->second, true);
                }
                break;
            case Kind::roundTrip:
            {
                const auto block = chunk (p);
                p.setStateInformation (block.getData(), (int) block.getSize());
                // The model goes through its own save and restore, so both sides take the same
                // restore path, mirroring the processor's chunk round trip.
                model.restore (model.save(), true);
                break;
            }
            case Kind::savePreset:
            {
                const auto name = "Saved " + juce::String (op.a);
                p.setPresetName (name);
                model.setPresetName (name);
                const auto file = folder.getChildFile (name + ".qvpreset");

                // Stops the sequence here with this message as its difference. At this point both
                // sides have already taken the new name.
                if (! PresetFileActions::writePresetFile (p, file))
                    return "the preset file could not be written";

                // A preset slot is filled only after the file was written. Its model state carries
                // the name just set.
                presets[op.a] = { file, model.save() };
                break;
            }
            case Kind::loadPreset:
                if (const auto& preset = presets[op.a])
                {
                    // A temporary PresetFileActions is enough, since only the load call is needed
                    // from it.
                    PresetFileActions (p).loadPresetFile (preset->first);
                    model.restore (preset->second, false);
                }
                break;
            case Kind::changeSeed:
                p.changeRandomSeed (op.seed);
                model.changeSeed (op.seed);
                break;
            case Kind::undo:
                p.undo();
                model.undo();
                break;
            case Kind::redo:
                p.redo();
                model.redo();
                break;
            case Kind::closeStep:
                // Calls the undo timer directly rather than waiting 50 ms, so closing a step does
                // not depend on timing.
                p.timerCallback (0);   // the undo timer: 50 ms of quiet have passed
                model.closeStep();
                break;
        }

        // The comparison after every operation, with history. An empty string means both sides
        // agree.
        return compare (p, true);
    }

    /** The difference between a processor and the model, or nothing. */
    juce::String compare (DararAudioProcessor& p, bool withHistory) const
    {
        const auto& expected = model.getPattern();

        for (int i = 0; i < PatternOracle::numParams; ++i)
        {
            // Used when comparing a fresh instance that was restored from a chunk.
            if (! withHistory && i == ParamIndex::midiChannelLock)
                continue;   // a fresh instance's lock is never taken from a state

            const auto v = p.getParamValueAt (i);

            // Compares the float bits rather than using ==. This tells -0.0 from 0.0, and a NaN
            // with the same bits counts as equal.
            if (std::memcmp (&v, &expected.params[(size_t) i], sizeof v) != 0)
                return "parameter " + table().getIdentifier (i) + " is " + juce::String (v, 9)
                     + ", the model says " + juce::String (expected.params[(size_t) i], 9);
        }

        const auto& trees = p.getSnapshotTrees();
        const auto stems = SnapshotTrees::getLaneStems();

        // Every step of every lane in every snapshot of every block is compared exactly. The first
        // mismatch is reported with its lane stem and 1-based numbers.
        for (int b = 0; b < PatternOracle::numBlocks; ++b)
            for (int n = 0; n < PatternOracle::numSnapshots; ++n)
                for (int lane = 0; lane < PatternOracle::numLanes; ++lane)
                    for (int s = 0; s < PatternOracle::numSteps; ++s)
                        if (const auto v = trees.readStep (b, n, lane, s); v != expected.steps[b][n][lane][s])
                            return "block " + juce::String (b + 1) + " snapshot " + juce::String (n + 1) + " " + stems[lane]
                                 + juce::String (s + 1) + " holds " + juce::String (v, 9) + ", the model says "
                                 + juce::String (expected.steps[b][n][lane][s], 9);

        // The chain grid of each snapshot is checked the same way, reported as grid1 onwards.
        for (int n = 0; n < PatternOracle::numSnapshots; ++n)
            for (int k = 0; k < PatternOracle::numChainSteps; ++k)
                if (const auto v = trees.readChainStep (n, k); v != expected.chain[n][k])
                    return "chain snapshot " + juce::String (n + 1) + " grid" + juce::String (k + 1) + " holds "
                         + juce::String (v, 9) + ", the model says " + juce::String (expected.chain[n][k], 9);

        if (p.getRandomSeed() != expected.seed)
            return "the seed is " + juce::String (p.getRandomSeed()) + ", the model says " + juce::String (expected.seed);

        if (p.getPresetName() != model.getPresetName())
            return "the preset name is \"" + p.getPresetName() + "\", the model says \"" + model.getPresetName() + "\"";

        // Only the mismatching block is named, with its shown snapshot made 1-based.
        for (int b = 0; b < PatternOracle::numBlocks; ++b)
            if (p.getSelectedSeqBlockSnapshot (b) != model.selectedSnapshot (b))
                return "block " + juce::String (b + 1) + " shows snapshot " + juce::String (p.getSelectedSeqBlockSnapshot (b) + 1);

        if (p.getSelectedChainSnapshot() != model.selectedChainSnapshot())
            return "the chain shows snapshot " + juce::String (p.getSelectedChainSnapshot() + 1);

        // The engine plays what the parameters show.
        for (int b = 0; b < PatternOracle::numBlocks; ++b)
        {
            // The engine is read at the snapshot it currently plays. Each step value is compared
            // exactly with the real value converted from the parameter's 0..1 value.
            const auto& block = p.getEngine().getBlock (b);
            const int n = block.getCurrentSnapshot();

            for (int s = 0; s < PatternOracle::numSteps; ++s)
            {
                const auto real = [&] (int lane) { return getReal (p, ParamIndex::stepParam (b, lane, s)); };

                if (block.getVelo (n, s) != real (ParamIndex::velo) || block.getGate (n, s) != real (ParamIndex::gate)
                    || block.getProb (n, s) != real (ParamIndex::prob) || block.getAux (n, s) != real (ParamIndex::aux)
                    || block.getPitch (n, s) != real (ParamIndex::pitch))
                    return "the engine's block " + juce::String (b + 1) + " step " + juce::String (s + 1)
                         + " differs from its parameters";
            }
        }

        // Undo and redo availability is checked only against the running instance; a fresh
        // instance has no history to match.
        if (withHistory)
        {
            if (p.getUndoManager().canUndo() != model.canUndo())
                return juce::String ("undo is ") + (model.canUndo() ? "not " : "") + "available, the model says otherwise";

            if (p.getUndoManager().canRedo() != model.canRedo())
                return juce::String ("redo is ") + (model.canRedo() ? "not " : "") + "available, the model says otherwise";
        }

        return {};
    }

    /** The saved host state, restored into a fresh instance, is the model's pattern. */
    juce::String compareFreshRestore()
    {
        // Checks that the chunk holds the whole pattern, by restoring it into an instance that has
        // seen nothing else.
        DararAudioProcessor fresh;
        const auto block = chunk (processor);
        fresh.setStateInformation (block.getData(), (int) block.getSize());
        const auto difference = compare (fresh, false);
        return difference.isEmpty() ? juce::String() : "restored into a fresh instance: " + difference;
    }

    // Public so that runSequence can compare the processor before any operation.
    DararAudioProcessor processor;
    PatternOracle model;

private:
    HostThread& host;
    juce::File folder;
    // Three state slots and two preset slots, matching the generator's nextInt (3) and nextInt
    // (2).
    std::optional<std::pair<juce::MemoryBlock, PatternOracle::Saved>> states[3];
    std::optional<std::pair<juce::File, PatternOracle::Saved>> presets[2];
};

struct Failure
{
    // runSequence stores -1 when a fresh instance already differs before any operation, and
    // ops.size() when the final restore into a fresh instance differs.
    int opIndex;            // -1: the final restore into a fresh instance
    juce::String message;
};

std::optional<Failure> runSequence (const std::vector<Op>& ops, juce::int64 seed, HostThread& host, const TempFolder& folder)
{
    // The preset folder is emptied for every run, so files written by an earlier sequence or
    // shrink attempt are not left behind.
    const auto presetFolder = folder.file ("presets");
    presetFolder.deleteRecursively();
    presetFolder.createDirectory();

    SequenceRun run (seed, host, presetFolder);

    // The model must match an untouched processor before any operation is applied.
    if (const auto start = run.compare (run.processor, true); start.isNotEmpty())
        return Failure { -1, "a fresh instance: " + start };

    for (size_t i = 0; i < ops.size(); ++i)
        if (const auto difference = run.apply (ops[i]); difference.isNotEmpty())
            return Failure { (int) i, difference };

    if (const auto difference = run.compareFreshRestore(); difference.isNotEmpty())
        return Failure { (int) ops.size(), difference };

    return {};
}

/** Removes operations while the sequence still fails: halves, quarters, ... single ones. */
std::vector<Op> shrink (std::vector<Op> ops, juce::int64 seed, HostThread& host, const TempFolder& folder)
{
    // The run stops at the first difference, so operations after the failing one cannot matter and
    // are cut off first. For example, a failure at index 6 of 40 leaves 7 operations. A failure at
    // -1 or at ops.size() leaves the list unchanged.
    if (const auto f = runSequence (ops, seed, host, folder); f && f->opIndex >= 0 && f->opIndex < (int) ops.size())
        ops.resize ((size_t) f->opIndex + 1);

    // chunk halves from half the list down to single operations; for 40 operations that is 20, 10,
    // 5, 2 and 1. Any failure counts, not only the original message. After a successful removal,
    // start stays put, so the next run at the same position is tried.
    for (size_t chunk = juce::jmax<size_t> (1, ops.size() / 2); chunk >= 1; chunk /= 2)
    {
        for (size_t start = 0; start < ops.size();)
        {
            auto candidate = ops;
            candidate.erase (candidate.begin() + (long) start, candidate.begin() + (long) juce::jmin (ops.size(), start + chunk));

            // An empty candidate is never run, so at least one operation always remains.
            if (! candidate.empty() && runSequence (candidate, seed, host, folder))
                ops = candidate;
            else
                start += chunk;
        }

        if (chunk == 1)
            break;
    }

    return ops;
}

/** Spreads consecutive numbers over the whole range: the library's generator
    draws much alike first numbers from seeds that differ little. */
juce::int64 mixed (juce::int64 x)
{
    // The SplitMix64 finaliser scrambles the input. The final shift by one clears the top bit, so
    // the result is never negative as an int64.
    auto z = (std::uint64_t) x + 0x9e3779b97f4a7c15ull;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return (juce::int64) ((z ^ (z >> 31)) >> 1);
}

// An unset or empty variable gives the fallback. Text that is not a number reads as 0 through
// getIntValue.
int environmentNumber (const char* name, int fallback)
{
    const auto text = juce::SystemStats::getEnvironmentVariable (name, {});
    return text.isNotEmpty() ? text.getIntValue() : fallback;
}
} // namespace

//==============================================================================
TEST (UndoProperty, RandomEditingSequencesMatchTheModelAfterEveryOperation)
{
    const int numSequences = environmentNumber ("QVKRT_UNDO_SEQUENCES", 1500);
    const int maxLength = environmentNumber ("QVKRT_UNDO_LENGTH", 40);
    const juce::int64 baseSeed = environmentNumber ("QVKRT_UNDO_SEED", 1);

    HostThread host;
    TempFolder folder;
    long long operations = 0;
    const auto started = juce::Time::getMillisecondCounterHiRes();

    for (int sequence = 0; sequence < numSequences; ++sequence)
    {
        // The large multiplier keeps the seeds of different base seeds apart before mixing. For
        // example, base 1 and sequence 0 mix 1000003.
        const auto seed = mixed (baseSeed * 1000003 + sequence);
        OpGenerator generator (seed);
        std::vector<Op> ops;
        // The length comes from a second mix of the seed, not from the generator itself. This
        // keeps it in 1..maxLength without consuming the generator's draws.
        const int length = 1 + juce::Random (mixed (seed)).nextInt (maxLength);

        for (int i = 0; i < length; ++i)
            ops.push_back (generator.next());

        // The first failing sequence is shrunk, and the shortest form is replayed so its own
        // message is printed. No later sequences run after that.
        if (const auto failure = runSequence (ops, seed, host, folder))
        {
            const auto shortest = shrink (ops, seed, host, folder);
            const auto again = runSequence (shortest, seed, host, folder);
            FAIL() << "sequence " << sequence << " (seed " << seed << ") differs from the model after operation "
                   << failure->opIndex + 1 << ": " << failure->message << "\n"
                   << "shortest failing sequence (" << shortest.size() << " operations, random seed " << seed << "):\n"
                   << describe (shortest)
                   << "  -> " << (again ? again->message : juce::String ("(passes when replayed)"));
            return;
        }

        // Counts operations only for sequences that passed, which is what the summary reports.
        operations += (long long) ops.size();
    }

    const auto seconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
    std::cout << "[ undo model ] " << numSequences << " sequences, " << operations
              << " operations, no difference from the model (" << juce::String (seconds, 1) << " s)" << std::endl;
    // The totals are recorded as test properties, and the operation count is cast to int for
    // RecordProperty.
    RecordProperty ("sequences", numSequences);
    RecordProperty ("operations", (int) operations);
}

//==============================================================================
// The shortest sequences of the faults the property test found in the undo
// history that recorded parameter values alone, each named by what went wrong.

namespace
{
    // Build operations by parameter identifier, so each case below reads as the edits that were
    // made.
    Op editor (const char* id, float value)  { Op op { Kind::editorSet, table().indexOf (id) }; op.value = value; return op; }
    Op host (const char* id, float value)    { Op op { Kind::hostSet, table().indexOf (id) }; op.value = value; return op; }
    Op seedBox (juce::int64 seed)            { Op op { Kind::changeSeed }; op.seed = seed; return op; }
    const Op undoOp { Kind::undo }, redoOp { Kind::redo }, closeOp { Kind::closeStep };
}

TEST (UndoProperty, ShortestSequencesOfFaultsFoundMatchTheModel)
{
    // Every case runs with random seed 1. Each holds a fault description and the operations that
    // reproduce it.
    const struct { const char* fault; std::vector<Op> ops; } cases[] = {
        { "an undo across a snapshot switch wrote the previous snapshot's step into the newly selected one",
          { editor ("block1_seq_snapshot", 1.0f), editor ("block1_gate_step1", 1.0f), undoOp } },
        { "an undo left a host's step edit in the snapshot it was made in",
          { host ("block1_velo_step7", 0.891731203f), host ("block1_seq_snapshot", 0.208702549f), undoOp } },
        { "undoing a chain snapshot switch wrote chain snapshot 1's steps into the one selected",
          { editor ("blockchainer_snapshot", 5.0f / 7.0f), undoOp } },
        { "a chain paste was not undone", { Op { Kind::pasteChain, 1, 8 }, undoOp } },
        { "initialise all left fresh snapshots behind after its undo", { Op { Kind::initialiseAll }, undoOp } },
        { "an edit after a redo joined the step before the redo, so one undo took both",
          { editor ("block3_seq_size", 6.0f / 7.0f), redoOp, editor ("block1_velo_step4", 0.0f), undoOp } },
        { "a paste kept the steps to redo, which a redo would then apply over the paste",
          { editor ("block3_pitch_step7", 0.249628648f), seedBox (302385), undoOp,
            Op { Kind::pasteBlocks, 3, 1, 2, 3 }, closeOp, redoOp } },
        { "a seed entry that reads as the seed there already was an undo step that changed nothing",
          { seedBox (3000000000LL), undoOp } },
    };

    HostThread host;
    TempFolder folder;

    for (const auto& c : cases)
    {
        const auto failure = runSequence (c.ops, 1, host, folder);
        // gtest builds the streamed message only when the expectation fails. Only then does
        // failure hold a value to dereference.
        EXPECT_FALSE (failure.has_value()) << c.fault << ":\n" << describe (c.ops)
                                           << "  -> after operation " << failure->opIndex + 1 << ": " << failure->message;
    }
}
