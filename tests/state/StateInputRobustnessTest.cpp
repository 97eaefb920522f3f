// Damaged and hostile input for the three loaders that read outside data:
// host state chunks, preset files and the settings file. Seeded mutations of
// real files, and a few shapes chosen to break parsers: nothing may crash or
// hang, and the plug-in must stay in a state it can save.

#include "StateTestSupport.h"
#include "state/PresetFileActions.h"
#include "state/RaderiVettingState.h"

#include <cmath>
#include <cstring>
#include <string>

using namespace StateTest;

namespace
{
    /** What every loader must leave behind: finite, normalised parameters
        and a state that can be written and read back. */
    void expectSaneState (DararAudioProcessor& p)
    {
        for (int i = 0; i < 216; ++i)
        {
            const auto v = p.getParamValueAt (i);
            ASSERT_TRUE (std::isfinite (v) && v >= 0.0f && v <= 1.0f) << p.getIdList()[i] << " " << v;
        }

        const auto saved = chunk (p);
        ASSERT_GT (saved.getSize(), 0u);
        p.setStateInformation (saved.getData(), (int) saved.getSize());
    }

    juce::MemoryBlock mutate (const juce::MemoryBlock& seed, juce::Random& r)
    {
        juce::MemoryBlock data (seed);
        const int edits = 1 + r.nextInt (8);

        for (int e = 0; e < edits; ++e)
        {
            const auto size = (int) data.getSize();
            const int pos = size > 0 ? r.nextInt (size) : 0;

            switch (r.nextInt (5))
            {
                case 0:   // flip a bit
                    if (size > 0)
                        static_cast<char*> (data.getData())[pos] ^= (char) (1 << r.nextInt (8));
                    break;
                case 1:   // cut short
                    data.setSize ((size_t) pos);
                    break;
                case 2:   // insert markup characters
                {
                    static const char* const bits[] = { "<", ">", "\"", "/>", "</", "&", "&amp;", "=", "<a>", "\0", "nan", "-1e9" };
                    const juce::String bit (bits[r.nextInt (12)]);
                    data.insert (bit.toRawUTF8(), bit.getNumBytesAsUTF8(), (size_t) pos);
                    break;
                }
                case 3:   // remove a run of bytes
                    data.removeSection ((size_t) pos, (size_t) r.nextInt (64));
                    break;
                default:  // duplicate a run of bytes
                {
                    const int length = juce::jmin (size - pos, r.nextInt (256));
                    if (length > 0)
                    {
                        juce::MemoryBlock run (static_cast<const char*> (data.getData()) + pos, (size_t) length);
                        data.insert (run.getData(), run.getSize(), (size_t) pos);
                    }
                    break;
                }
            }
        }

        return data;
    }

    juce::MemoryBlock textBlock (const juce::String& text)
    {
        return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
    }

    /** Elements nested 'depth' deep, each opening followed by 'filler':
        text the parser skips but that looks like a closing tag. */
    juce::String nestedWithFiller (int depth, const char* open, const char* filler)
    {
        std::string text;
        text.reserve ((size_t) depth * (std::strlen (open) + std::strlen (filler) + 4));

        for (int i = 0; i < depth; ++i)
            text.append (open).append (filler);

        for (int i = 0; i < depth; ++i)
            text.append ("</a>");

        return juce::String::fromUTF8 (text.data(), (int) text.size());
    }

    juce::String nested (int depth)
    {
        return nestedWithFiller (depth, "<a>", "");
    }
}

TEST (StateInput, MutatedHostChunksNeverBreakTheProcessor)
{
    DararAudioProcessor source;
    setReal (source, selectorIndex (1), 3.0f);
    setReal (source, stepIndex (1, ParamIndex::pitch, 2), 7.0f);
    const auto seed = chunk (source);

    DararAudioProcessor p;
    juce::Random r (20261213);

    for (int i = 0; i < 400; ++i)
    {
        const auto data = mutate (seed, r);
        p.setStateInformation (data.getData(), (int) data.getSize());
        ASSERT_NO_FATAL_FAILURE (expectSaneState (p)) << "iteration " << i;
    }
}

TEST (StateInput, MutatedPresetFilesNeverBreakTheProcessor)
{
    TempFolder folder;
    DararAudioProcessor source;
    setReal (source, ParamIndex::chainerSnapshot, 2.0f);
    const auto seedFile = folder.file ("seed.qvpreset");
    ASSERT_TRUE (PresetFileActions::writePresetFile (source, seedFile));

    juce::MemoryBlock seed;
    ASSERT_TRUE (seedFile.loadFileAsData (seed));

    DararAudioProcessor p;
    PresetFileActions actions (p);
    juce::Random r (4);
    const auto file = folder.file ("mutated.qvpreset");

    for (int i = 0; i < 300; ++i)
    {
        const auto data = mutate (seed, r);
        ASSERT_TRUE (file.replaceWithData (data.getData(), data.getSize()));
        actions.loadPresetFile (file);
        ASSERT_NO_FATAL_FAILURE (expectSaneState (p)) << "iteration " << i;
    }
}

TEST (StateInput, MutatedSettingsFilesNeverBreakLoading)
{
    TempFolder folder;
    const auto seed = textBlock ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<QVKRTFREE presetLocation=\"/home/user/Documents/ZO-Revirid/QV-KRT_free\"\n"
                                 "           window_width=\"1200\" window_height=\"883\" midisettings_transpassignednote=\"60\"\n"
                                 "           basemidinote=\"48\" midioutch=\"1\"/>\n");
    juce::Random r (77);

    for (int i = 0; i < 300; ++i)
    {
        RaderiVettingState settings;
        settings.setSettingsFolder (folder.get());
        const auto data = mutate (seed, r);
        ASSERT_TRUE (settings.getSettingsFile().replaceWithData (data.getData(), data.getSize()));

        settings.loadSettings();

        EXPECT_TRUE (juce::isPositiveAndNotGreaterThan (settings.getTranspositionCentreKey(), 127));
        EXPECT_TRUE (juce::isPositiveAndNotGreaterThan (settings.getBaseNote(), 127));
        EXPECT_GT (settings.getWindowWidth(), 0);
        EXPECT_GT (settings.getWindowHeight(), 0);
        ASSERT_NE (StateXml::parseFile (settings.getSettingsFile()), nullptr) << "iteration " << i;
    }
}

TEST (StateInput, DeeplyNestedDocumentsAreRefusedWithoutExhaustingTheStack)
{
    TempFolder folder;
    DararAudioProcessor p;
    PresetFileActions actions (p);
    const auto before = stateText (p);

    const auto deepState = "<DARAR presetName=\"deep\">" + nested (200000) + "</DARAR>";
    juce::MemoryBlock wrapped;
    {
        // The host chunk's binary form: magic number, length, UTF-8 text.
        juce::MemoryOutputStream out (wrapped, false);
        out.writeInt (0x21324356);
        out.writeInt ((int) deepState.getNumBytesAsUTF8());
        out.write (deepState.toRawUTF8(), deepState.getNumBytesAsUTF8());
        out.writeByte (0);
    }

    p.setStateInformation (wrapped.getData(), (int) wrapped.getSize());
    EXPECT_EQ (stateText (p), before);

    const auto preset = folder.write ("A/deep.qvpreset", deepState);
    actions.loadPresetFile (preset);
    EXPECT_EQ (stateText (p), before);

    RaderiVettingState settings;
    settings.setSettingsFolder (folder.get());
    folder.write ("QV-KRT_free.settings", "<QVKRTFREE window_width=\"1000\" window_height=\"700\">" + nested (200000) + "</QVKRTFREE>");
    settings.loadSettings();
    EXPECT_EQ (settings.getWindowWidth(), 954);
}

TEST (StateInput, ShapesTheParserCannotBeTrustedWithAreRefused)
{
    // Each of these once hung the parser or blew up memory.
    const juce::String hostile[] = {
        // A processing instruction after the first element, then text.
        "<DARAR presetName=\"pi\"><a/>\x02<?xml version=\"1.0\"?>\r\nx</DARAR>",
        // The same, hidden inside a start tag.
        "<DARAR presetName=\"pi\"><snapshot1 oct\x02<?xml version=\"1.0\"?>\r\nx</DARAR>",
        // Entities that expand a thousandfold per level.
        "<?xml version=\"1.0\"?><!DOCTYPE DARAR [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]><DARAR presetName=\"&d;&d;&d;\"/>",
    };

    TempFolder folder;
    DararAudioProcessor p;
    PresetFileActions actions (p);
    const auto before = stateText (p);

    for (const auto& text : hostile)
    {
        SCOPED_TRACE (text.substring (0, 60));

        juce::MemoryBlock wrapped;
        {
            juce::MemoryOutputStream out (wrapped, false);
            out.writeInt (0x21324356);
            out.writeInt ((int) text.getNumBytesAsUTF8());
            out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
            out.writeByte (0);
        }

        p.setStateInformation (wrapped.getData(), (int) wrapped.getSize());
        EXPECT_EQ (stateText (p), before);

        actions.loadPresetFile (folder.write ("A/hostile.qvpreset", text));
        EXPECT_EQ (stateText (p), before);
    }

    // The plug-in's own documents pass the same checks.
    const auto own = p.createStateXml()->toString();
    EXPECT_TRUE (StateXml::isSafeToParse (own.toRawUTF8(), own.getNumBytesAsUTF8()));
    const auto chunkData = chunk (p);
    EXPECT_TRUE (StateXml::isSafeToParse (static_cast<const char*> (chunkData.getData()) + 8, chunkData.getSize() - 8));
}

namespace
{
    juce::MemoryBlock hostChunk (const juce::String& text, juce::uint32 lengthField)
    {
        juce::MemoryBlock wrapped;
        juce::MemoryOutputStream out (wrapped, false);
        out.writeInt (0x21324356);
        out.writeInt ((int) lengthField);
        out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
        out.writeByte (0);
        return wrapped;
    }
}

TEST (StateInput, NestingHiddenBehindCommentsCdataOrQuotedValuesIsStillCounted)
{
    // "</" inside a comment, a CDATA section or a quoted attribute value is
    // no closing tag to the parser: the depth scan must not count it as one,
    // or a document deep enough to exhaust the stack reaches the parser.
    // A quoted "/>" is no end of an empty element either.
    struct Shape { const char* name; const char* open; const char* filler; };
    const Shape shapes[] = {
        { "comment",       "<a>",            "<!--</a>-->" },
        { "CDATA",         "<a>",            "<![CDATA[</a>]]>" },
        { "quoted value",  "<a b=\"/>\">",   "" },
        { "single quotes", "<a b = '/>'>",   "" },
    };

    TempFolder folder;
    DararAudioProcessor p;
    PresetFileActions actions (p);
    const auto before = stateText (p);

    for (const auto& shape : shapes)
    {
        SCOPED_TRACE (shape.name);

        // Around the limit the scan agrees with the parser's depth.
        const auto atLimit = nestedWithFiller (StateXml::maxNestingDepth, shape.open, shape.filler);
        const auto overLimit = nestedWithFiller (StateXml::maxNestingDepth + 1, shape.open, shape.filler);
        EXPECT_TRUE (StateXml::isSafeToParse (atLimit.toRawUTF8(), atLimit.getNumBytesAsUTF8()));
        EXPECT_FALSE (StateXml::isSafeToParse (overLimit.toRawUTF8(), overLimit.getNumBytesAsUTF8()));

        // As deep as would exhaust the stack: refused by all three loaders.
        const auto deep = "<DARAR presetName=\"deep\">" + nestedWithFiller (200000, shape.open, shape.filler) + "</DARAR>";
        const auto wrapped = hostChunk (deep, (juce::uint32) deep.getNumBytesAsUTF8());
        p.setStateInformation (wrapped.getData(), (int) wrapped.getSize());
        EXPECT_EQ (stateText (p), before);

        actions.loadPresetFile (folder.write ("A/deep.qvpreset", deep));
        EXPECT_EQ (stateText (p), before);

        RaderiVettingState settings;
        settings.setSettingsFolder (folder.get());
        folder.write ("QV-KRT_free.settings", deep.replace ("DARAR", "QVKRTFREE"));
        settings.loadSettings();
        EXPECT_EQ (settings.getWindowWidth(), 954);
    }
}

TEST (StateInput, AHostChunksLengthFieldCannotHideTheMarkupAfterIt)
{
    // The chunk's length field is binary and may read "<!--"; the parser
    // never sees it, so the scan must not either.
    DararAudioProcessor p;
    const auto before = stateText (p);
    const auto deep = "<DARAR presetName=\"deep\">" + nested (200000) + "--></DARAR>";
    const auto lengthReadingAsCommentStart = juce::ByteOrder::littleEndianInt ("<!--");

    const auto wrapped = hostChunk (deep, lengthReadingAsCommentStart);
    p.setStateInformation (wrapped.getData(), (int) wrapped.getSize());
    EXPECT_EQ (stateText (p), before);

    // A real chunk still loads after such a one.
    p.setParamValueAt (stepIndex (0, ParamIndex::pitch, 2), 0.75f);
    const auto saved = chunk (p);
    DararAudioProcessor q;
    q.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (stateText (q), stateText (p));
}

TEST (StateInput, AHostChunksLengthFieldCuttingACharacterIsRefused)
{
    // Found by the state fuzzer (its input is in the fuzzer's corpus): the
    // header named fewer bytes than followed it, and the library parses only
    // the bytes named. Those ended in the first byte of a two-byte character
    // that the whole chunk had complete, so a scan of everything after the
    // header passed it, and the parser stepped over its copy's terminating
    // zero. Here the named text and its zero fill the copy's allocation, so
    // the parser would read past it at once.
    DararAudioProcessor p;
    const auto before = stateText (p);

    std::string text = "<DARAR presetName=\"caf";
    while ((text.size() + 2) % 16 != 0)  // the text named and its zero: a multiple of 16 bytes
        text += 'e';
    text += "\xc3\xa9\"/>";
    const auto named = text.size() - 4;  // up to and with the 0xc3

    juce::MemoryBlock wrapped;
    {
        juce::MemoryOutputStream out (wrapped, false);
        out.writeInt (0x21324356);
        out.writeInt ((int) named);
        out.write (text.data(), text.size() + 1);
    }

    EXPECT_TRUE (StateXml::isSafeToParse (text.data(), text.size()));
    EXPECT_FALSE (StateXml::isSafeToParse (text.data(), named));
    p.setStateInformation (wrapped.getData(), (int) wrapped.getSize());
    EXPECT_EQ (stateText (p), before);

    // A header naming fewer bytes than follow is otherwise fine: the text
    // named is what loads, whatever comes after it.
    const std::string whole = "<DARAR presetName=\"caf\xc3\xa9\"/>";
    juce::MemoryBlock padded;
    {
        juce::MemoryOutputStream out (padded, false);
        out.writeInt (0x21324356);
        out.writeInt ((int) whole.size());
        out.write (whole.data(), whole.size());
        out.write ("\xc3<<&#x", 7);
    }

    p.setStateInformation (padded.getData(), (int) padded.getSize());
    EXPECT_EQ (p.getPresetName(), juce::String (juce::CharPointer_UTF8 ("caf\xc3\xa9")));
}

TEST (StateInput, TextsOnWhichTheParserReadsPastTheirEndAreRefused)
{
    // Found by the state fuzzer (with broken text in the middle of a state,
    // and read past the end only when the bytes after it happened not to be
    // zero): the parser steps over a multi-byte character by its first byte
    // alone, and over one character after a numeric reference that lacks
    // its ';', so either at the end of the text takes it past the end.
    const char* const refused[] = {
        "<DARAR presetName=\"x\">abc\xf1",
        "<DARAR presetName=\"x\"><x\xeb</>",
        "<DARAR presetName=\"x\">\xe2\x99",
        "<DARAR presetName=\"caf\xc3\">",
        "<DARAR presetName=\"x\">&#x",
        "<DARAR presetName=\"x\">&#x12",
        "<DARAR presetName=\"&#x41\"/>",
        "<DARAR presetName=\"x\">&#65",
    };

    TempFolder folder;
    DararAudioProcessor p;
    PresetFileActions actions (p);
    const auto before = stateText (p);

    for (const auto* text : refused)
    {
        SCOPED_TRACE (text);
        EXPECT_FALSE (StateXml::isSafeToParse (text, std::strlen (text)));

        const auto wrapped = hostChunk (juce::String::fromUTF8 (text), (juce::uint32) std::strlen (text) + 1);
        p.setStateInformation (wrapped.getData(), (int) wrapped.getSize());
        EXPECT_EQ (stateText (p), before);

        const auto file = folder.get().getChildFile ("A/broken.qvpreset");
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithData (text, std::strlen (text)));
        actions.loadPresetFile (file);
        EXPECT_EQ (stateText (p), before);
    }

    // Whole multi-byte characters and complete references still load, and
    // what follows the text's terminating zero is not the parser's concern.
    const juce::String name (juce::CharPointer_UTF8 ("Caf\xc3\xa9 \xe2\x99\xaa \xf0\x9d\x84\x9e &#x41;&#66;"));
    const auto good = "<DARAR presetName=\"" + name + "\"/>";
    auto wrapped = hostChunk (good, (juce::uint32) good.getNumBytesAsUTF8() + 1);
    wrapped.append ("\xf1&#x", 4);
    p.setStateInformation (wrapped.getData(), (int) wrapped.getSize());
    EXPECT_EQ (p.getPresetName(), juce::String (juce::CharPointer_UTF8 ("Caf\xc3\xa9 \xe2\x99\xaa \xf0\x9d\x84\x9e AB")));
}

TEST (StateInput, ANameInMalformedUtf8NeverReachesALaterDocument)
{
    // Found by the state fuzzer, reproducible only after an earlier input:
    // the library decodes the stray byte 0xb7 as '7' and keeps names in a
    // pool shared by every document. A host chunk naming a property 0xb7
    // put those bytes into the pool as the name "7"; a later settings file
    // with an attribute "7" was given them as its name, written back with
    // the byte 0xb7 and could not be read again. Such a chunk is refused
    // now, whatever the order of loads.
    const auto chunkOf = [] (const char* text)
    {
        juce::MemoryBlock wrapped;
        juce::MemoryOutputStream out (wrapped, false);
        out.writeInt (0x21324356);
        out.writeInt ((int) std::strlen (text) + 1);
        out.write (text, std::strlen (text) + 1);
        return wrapped;
    };

    TempFolder folder;
    DararAudioProcessor p;
    const auto wrapped = chunkOf ("<DARAR><seqblock_snapshot_main \xb7=\"1\"/><bc_snapshot_main/></DARAR>");
    p.setStateInformation (wrapped.getData(), (int) wrapped.getSize());

    RaderiVettingState settings;
    settings.setSettingsFolder (folder.get());
    ASSERT_TRUE (settings.getSettingsFile().replaceWithText ("<E 7=\"x\"/>"));
    settings.loadSettings();

    EXPECT_NE (StateXml::parseFile (settings.getSettingsFile()), nullptr);
    EXPECT_TRUE (settings.getSettingsFile().loadFileAsString().contains (" 7=\"x\""));

    // Every malformed form is refused: a stray continuation byte, over-long
    // forms, a surrogate, a code point above U+10FFFF, bytes never used.
    // (Files are read as Windows-1252 text when they are not UTF-8 at all,
    // which gives well-formed characters.)
    const auto before = stateText (p);

    for (const char* text : { "<DARAR \xb7=\"1\"/>", "<DARAR presetName=\"\xc1\x99\"/>", "<DARAR presetName=\"\xe0\x80\xb7\"/>",
                              "<DARAR presetName=\"\xed\xa0\x80\"/>", "<DARAR presetName=\"\xf0\x80\x80\xb7\"/>",
                              "<DARAR presetName=\"\xf4\x90\x80\x80\"/>", "<DARAR presetName=\"\xff\"/>" })
    {
        SCOPED_TRACE (text);
        EXPECT_FALSE (StateXml::isSafeToParse (text, std::strlen (text)));
        const auto chunk = chunkOf (text);
        p.setStateInformation (chunk.getData(), (int) chunk.getSize());
        EXPECT_EQ (stateText (p), before);
    }
}

// Numbers that are no numbers or lie outside a value's range, in the
// parameters and in both snapshot trees: every loader (the host's chunk,
// and a preset or a state read as XML) takes the default for a non-number
// and limits the rest to the range, keeps the corrected values so that they
// are saved so, and says how many it corrected.
TEST (StateInput, NonNumbersAndOutOfRangeValuesAreCorrectedAndCounted)
{
    DararAudioProcessor source;
    auto xml = source.createStateXml();
    ASSERT_NE (xml, nullptr);

    const int pitch = stepIndex (0, ParamIndex::pitch, 2), velocity = stepIndex (0, ParamIndex::velo, 1);
    const auto& ids = source.getIdList();

    struct Case { juce::String attribute, text; int index; double expected; };   // index -1: expected is the value
    const Case parameterCases[] = {
        { ids[ParamIndex::transposition], "nan",    ParamIndex::transposition, -1.0 },   // the default
        { ids[pitch],                     "1e308",  pitch,    1.0 },
        { ids[velocity],                  "-1e9",   velocity, 0.0 },
        { ids[selectorIndex (1)],         "inf",    selectorIndex (1), -1.0 },
        { ids[chainStepIndex (3)],        "twelve", chainStepIndex (3), -1.0 },
    };

    for (const auto& c : parameterCases)
        xml->setAttribute (c.attribute, c.text);

    // The snapshot trees: a step value of each kind and a chain position.
    auto* seqTree = xml->getChildElement (0);
    auto* chainTree = xml->getChildElement (1);
    ASSERT_TRUE (seqTree != nullptr && chainTree != nullptr);
    auto* snapshot = seqTree->getChildByName ("SeqBlock1")->getChildByName ("snapshot2");
    ASSERT_NE (snapshot, nullptr);
    snapshot->setAttribute ("velo_step3", "nan");
    snapshot->setAttribute ("gate_step4", "1e308");
    snapshot->setAttribute ("pitch_step5", "-1e9");
    chainTree->getChildByName ("snapshot1")->setAttribute ("grid2", "nan");
    chainTree->getChildByName ("snapshot3")->setAttribute ("grid4", "7");
    constexpr int correctedInTotal = 5 + 5;

    auto expectCorrected = [&] (DararAudioProcessor& p)
    {
        EXPECT_EQ (p.getLastRestoreCorrections(), correctedInTotal);

        for (const auto& c : parameterCases)
        {
            const double expected = c.expected >= 0.0 ? c.expected : (double) p.getParamDefaultAt (c.index);
            EXPECT_NEAR (p.getParamValueAt (c.index), expected, 1.0e-6) << c.attribute << "=" << c.text;
        }

        EXPECT_NEAR (treeStep (p, 0, 1, "velo_step3"), SnapshotTrees::getDefaultLaneValue (3), 1.0e-6);
        EXPECT_NEAR (treeStep (p, 0, 1, "gate_step4"), 1.0, 1.0e-9);
        EXPECT_NEAR (treeStep (p, 0, 1, "pitch_step5"), 0.0, 1.0e-9);
        EXPECT_NEAR (treeGrid (p, 0, 1), 0.0, 1.0e-9);
        EXPECT_NEAR (treeGrid (p, 2, 3), 1.0, 1.0e-9);

        // Saved as corrected: no text of the damage is left.
        const auto saved = stateText (p);

        for (const char* damage : { "nan", "1e308", "-1e9", "inf", "twelve", "\"7\"" })
            EXPECT_FALSE (saved.contains (damage)) << damage;

        expectSaneState (p);
    };

    {
        SCOPED_TRACE ("the host's chunk");
        juce::MemoryBlock data;
        juce::AudioProcessor::copyXmlToBinary (*xml, data);
        DararAudioProcessor p;
        p.setStateInformation (data.getData(), (int) data.getSize());
        expectCorrected (p);

        // A sound state corrects nothing.
        const auto sound = chunk (p);
        p.setStateInformation (sound.getData(), (int) sound.getSize());
        EXPECT_EQ (p.getLastRestoreCorrections(), 0);
    }

    {
        SCOPED_TRACE ("a state read as XML, as presets are");
        DararAudioProcessor p;
        p.loadStateFromXml (xml.get());
        expectCorrected (p);
    }
}
