// libFuzzer target for the loaders of outside data. The first byte picks the
// loader, the rest is its input:
//   0: a host state chunk for setStateInformation,
//   1: the text of a preset file,
//   2: the text of the settings file.
// After every input the processor must still hold normalised parameters and
// save a state it can read back, and a settings load must leave a file that
// it can read.
//
// Every input starts from the same state, so a crash file reproduces alone:
// the processor is put back to the state it had after construction, its
// timers are stopped (nothing runs the message loop, so no timer callback
// ever acts between inputs), and the settings input gets a settings folder of
// its own that is emptied first. Nothing else is shared between inputs.
//
// With QVKRT_FUZZ_WRITE_SEEDS=<folder> it only writes seeds made from a real
// processor (a state chunk, a preset and a settings file) into that folder.
// With QVKRT_FUZZ_BRANCH=state, preset or settings every input goes to that
// loader whatever its first byte (to measure or exercise one loader alone);
// a crash file of such a run reproduces with the same setting.

#include "plugin/DararAudioProcessor.h"
#include "engine/ParamIndex.h"
#include "state/PresetFileActions.h"
#include "state/RaderiVettingState.h"
#include "state/StateXml.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <unordered_set>

namespace
{
    juce::File scratchFolder;

    /** A fresh HOME for the whole run. On a RAM-backed folder when there is
        one: the settings writer syncs every file it writes, which on a disk
        would cost more than everything else an input does. */
    void makeScratchHome()
    {
        std::string base = "/tmp";

        if (const char* tmp = std::getenv ("TMPDIR"); tmp != nullptr && *tmp != 0)
            base = tmp;
        else if (access ("/dev/shm", W_OK) == 0)
            base = "/dev/shm";

        std::string pattern = base + "/qvkrt-fuzz-home-XXXXXX";

        // Nothing here may touch the real user's files.
        if (mkdtemp (pattern.data()) == nullptr)
            std::abort();

        setenv ("HOME", pattern.c_str(), 1);
        setenv ("XDG_CONFIG_HOME", (pattern + "/.config").c_str(), 1);
        setenv ("XDG_DATA_HOME", (pattern + "/.local/share").c_str(), 1);
        scratchFolder = juce::File (pattern);
        std::atexit ([] { scratchFolder.deleteRecursively(); });
    }

    struct Fixture
    {
        juce::ScopedJuceInitialiser_GUI juce;
        DararAudioProcessor processor;
        std::unique_ptr<juce::XmlElement> initialParameters;
        juce::ValueTree initialSeqBlockTree, initialChainTree, installedSeqBlockTree, installedChainTree;
        juce::File presetFile = scratchFolder.getChildFile ("input.qvpreset");
        juce::File settingsFolder = scratchFolder.getChildFile ("settings");

        Fixture()
        {
            initialParameters = processor.createStateXml();
            initialParameters->deleteAllChildElements();
            initialSeqBlockTree = processor.getSnapshotTrees().getSeqBlockTree().createCopy();
            initialChainTree = processor.getSnapshotTrees().getChainTree().createCopy();
            addKnownNames (initialSeqBlockTree);
            addKnownNames (initialChainTree);

            // The first input starts from the same state as every later one.
            resetProcessor();
        }

        /** Back to the state after construction: every parameter, chain
            entry and the preset name from the element (which has no trees,
            so the restore keeps the current ones), then copies of the two
            trees, which are cheaper to install than trees made from XML.
            A tree is copied only when the copy installed last time has
            been changed; the block tree is kept when it is still installed
            and unchanged: the restore and the check leave it alone unless
            the input brought a tree of its own. */
        void resetProcessor()
        {
            auto& trees = processor.getSnapshotTrees();
            processor.loadStateFromXml (initialParameters.get());

            if (! (trees.getSeqBlockTree() == installedSeqBlockTree && installedSeqBlockTree.isEquivalentTo (initialSeqBlockTree)))
                trees.replaceSeqBlockTree (unchangedCopy (installedSeqBlockTree, initialSeqBlockTree));

            trees.replaceChainTree (unchangedCopy (installedChainTree, initialChainTree));
            processor.getUndoManager().clearUndoHistory();

            // A parameter change on this, the message thread, restarts the
            // processor's undo timer; nothing runs the message loop, so no
            // timer ever fires here, and stopped they leave the timer thread idle.
            for (int id = 0; id < 4; ++id)
                processor.stopTimer (id);

            processor.setPresetName (untouched);
        }

        /** The copy of a tree installed last time, or a new one when that
            copy was changed. */
        static const juce::ValueTree& unchangedCopy (juce::ValueTree& installed, const juce::ValueTree& initial)
        {
            if (! installed.isEquivalentTo (initial))
                installed = initial.createCopy();

            return installed;
        }

        /** Every restore sets the preset name first, so while it still reads
            this name no input has reached the processor's state since the
            last reset, and neither check nor reset is needed. */
        bool isUntouched() const    { return processor.getPresetName() == untouched; }

        const juce::String untouched { "fuzz: no state restored since the reset 7c1e5b0a93d2" };

        /** The pooled texts of the names in the initial trees, which are
            readable (and kept alive by those trees): an equal name from an
            input has the same text and needs no check of its characters. */
        std::unordered_set<const void*> knownNames;

        void addKnownNames (const juce::ValueTree& tree)
        {
            knownNames.insert (tree.getType().getCharPointer().getAddress());

            for (int i = 0; i < tree.getNumProperties(); ++i)
                knownNames.insert (tree.getPropertyName (i).getCharPointer().getAddress());

            for (const auto& child : tree)
                addKnownNames (child);
        }
    };

    /** The loader forced by QVKRT_FUZZ_BRANCH, or -1 when the first byte picks it. */
    int forcedBranch = -1;

    Fixture& fixture()
    {
        static Fixture f;
        return f;
    }

    void writeSeed (const juce::File& folder, const char* name, std::uint8_t selector, const void* data, size_t size)
    {
        juce::MemoryBlock seed (&selector, 1);
        seed.append (data, size);
        folder.getChildFile (name).replaceWithData (seed.getData(), seed.getSize());
    }

    void writeSeeds (const juce::File& folder)
    {
        folder.createDirectory();
        auto& p = fixture().processor;
        p.setPresetName ("Seed");

        for (int n = 0; n < 8; n += 3)
        {
            p.setParamValueAt (ParamIndex::blockBase (1) + ParamIndex::seqSnapshot, (float) n / 7.0f);
            p.setParamValueAt (ParamIndex::stepParam (1, ParamIndex::pitch, n), 0.5f);
        }

        p.setParamValueAt (ParamIndex::chainerSnapshot, 3.0f / 7.0f);
        p.setParamValueAt (ParamIndex::chainerFirstStep + 2, 2.0f / 7.0f);

        juce::MemoryBlock chunk;
        p.getStateInformation (chunk);
        writeSeed (folder, "state.chunk", 0, chunk.getData(), chunk.getSize());

        const auto preset = p.createStateXml()->toString();
        writeSeed (folder, "preset.qvpreset", 1, preset.toRawUTF8(), preset.getNumBytesAsUTF8());

        const auto settings = RaderiVettingState::getDefaultSettingsFolder().getChildFile ("QV-KRT_free.settings").loadFileAsString();
        writeSeed (folder, "settings.xml", 2, settings.toRawUTF8(), settings.getNumBytesAsUTF8());
    }

    /** A name the library's parser reads back as one: attribute values are
        always escaped when written, so names taken from an input are all
        that could make a saved state unreadable. */
    bool isReadableName (const juce::Identifier& identifier)
    {
        if (fixture().knownNames.count (identifier.getCharPointer().getAddress()) != 0)
            return true;

        const auto& name = identifier.toString();

        if (name.isEmpty())
            return false;

        for (auto t = name.getCharPointer(); ! t.isEmpty();)
        {
            const auto c = t.getAndAdvance();

            if (! (juce::CharacterFunctions::isLetterOrDigit (c) || c == '_' || c == '-' || c == ':' || c == '.'))
                return false;
        }

        return true;
    }

    bool hasReadableNames (const juce::ValueTree& tree)
    {
        if (! isReadableName (tree.getType()))
            return false;

        for (int i = 0; i < tree.getNumProperties(); ++i)
            if (! isReadableName (tree.getPropertyName (i)))
                return false;

        for (const auto& child : tree)
            if (! hasReadableNames (child))
                return false;

        return true;
    }

    /** The processor's state after an input: normalised parameters, and
        trees that save as readable XML. */
    void checkProcessor (DararAudioProcessor& p)
    {
        for (int i = 0; i < ParamIndex::numParams; ++i)
        {
            const auto v = p.getParamValueAt (i);

            if (! (v >= 0.0f && v <= 1.0f))
                std::abort();
        }

        if (! hasReadableNames (p.getSnapshotTrees().getSeqBlockTree())
             || ! hasReadableNames (p.getSnapshotTrees().getChainTree()))
            std::abort();
    }

    int countOpenDescriptors()
    {
        return juce::File ("/proc/self/fd").getNumberOfChildFiles (juce::File::findFilesAndDirectories);
    }

    void loadSettings (Fixture& f, const std::uint8_t* input, size_t length)
    {
        // A folder of its own, emptied first: no file of an earlier input
        // (settings, backup or temporary file) is left to be read.
        f.settingsFolder.deleteRecursively();
        f.settingsFolder.createDirectory();

        RaderiVettingState settings;
        settings.setSettingsFolder (f.settingsFolder);

        if (length > 0)
            settings.getSettingsFile().replaceWithData (input, length);

        settings.loadSettings();

        if (StateXml::parseFile (settings.getSettingsFile()) == nullptr)
        {
            const auto file = settings.getSettingsFile();
            const int readError = errno;

            // Without a free file descriptor (or any other refusal to open
            // the file) neither the loader nor this check can read it, and
            // the loader leaves the folder as it was: not a fault of the
            // loader, and no input to save.
            if (file.existsAsFile() && ! juce::FileInputStream (file).openedOk())
            {
                std::fprintf (stderr, "settings file cannot be opened: errno %d (%s), %d descriptors open; the environment, not the input\n",
                              readError, std::strerror (readError), countOpenDescriptors());
                std::_Exit (3);
            }

            // Loading always leaves a file behind that it can read. Say what
            // was left, for a finding that the crash file alone does not show.
            std::fprintf (stderr, "settings file left unreadable: exists %d, %lld bytes, errno %d (%s), %d descriptors open, folder holds:\n",
                          (int) file.existsAsFile(), (long long) file.getSize(), readError, std::strerror (readError), countOpenDescriptors());

            for (const auto& f : f.settingsFolder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
                std::fprintf (stderr, "  %s (%lld bytes%s)\n", f.getFileName().toRawUTF8(), (long long) f.getSize(), f.isDirectory() ? ", folder" : "");

            std::fprintf (stderr, "content: [%s]\n", file.loadFileAsString().substring (0, 2000).toRawUTF8());
            std::abort();
        }
    }
}

// Address sanitizer settings, each overridable by ASAN_OPTIONS. Every
// allocation is filled (0xbe, however large): the parts of the library
// built without the sanitizer (all but its strings, XML and value trees)
// must see the same bytes in memory that nobody wrote, whatever earlier
// inputs left there, or a finding would depend on them and its crash file
// would not reproduce alone. A quarantine of 4 MB: more than the largest
// input frees, so a use after free within one input is still caught, while
// the allocator keeps less memory and inputs run faster. Allocation and
// free stacks of two frames, the allocator and the function that called it:
// the library is built without frame pointers, so deeper stacks through it
// are made of whatever its registers held, nearly every one new, and the
// sanitizer keeps every stack it has seen (over 100,000 in 300,000 inputs
// with eight frames, 383 with two): resident memory grew without end.
// Rerun a crash file with ASAN_OPTIONS=malloc_context_size=30 (and
// fast_unwind_on_malloc=0 for exact stacks) to see where its memory came from.
extern "C" const char* __asan_default_options()
{
    return "max_malloc_fill_size=2147483647:quarantine_size_mb=4:malloc_context_size=2";
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    makeScratchHome();
    fixture();

    if (const char* branch = std::getenv ("QVKRT_FUZZ_BRANCH"))
    {
        const juce::StringArray names { "state", "preset", "settings" };
        forcedBranch = names.indexOf (branch);

        if (forcedBranch < 0)
        {
            std::fprintf (stderr, "QVKRT_FUZZ_BRANCH must be state, preset or settings\n");
            std::exit (1);
        }
    }

    if (const char* seeds = std::getenv ("QVKRT_FUZZ_WRITE_SEEDS"))
    {
        writeSeeds (juce::File (seeds));
        std::exit (0);
    }

    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;

    auto& f = fixture();
    auto& p = f.processor;
    const auto* input = data + 1;
    const auto length = size - 1;

    switch (forcedBranch >= 0 ? forcedBranch : data[0] % 3)
    {
        case 0:
            p.setStateInformation (input, (int) length);
            break;

        case 1:
            f.presetFile.replaceWithData (input, length);
            PresetFileActions (p).loadPresetFile (f.presetFile);
            break;

        default:
            loadSettings (f, input, length);
            return 0;   // the processor is not involved
    }

    if (! f.isUntouched())
    {
        checkProcessor (p);
        f.resetProcessor();
    }

    return 0;
}
