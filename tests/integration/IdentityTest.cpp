// What a DAW sees when it loads each built plug-in: identity and parameters.

#include "QvHostRunner.h"

#include <gtest/gtest.h>

#include <set>

using namespace qvtest;

namespace
{
    // One suite parameter: the plug-in format to load and the identity lines it must print with
    // exactly these values; any other line the host prints is ignored.
    struct IdentityCase
    {
        PluginFormat format;
        std::map<juce::String, juce::String> expected;   // identity lines that must match exactly
    };

    // Google Test finds this overload by argument lookup and uses it when it prints a failing
    // parameter, so a failure shows the format's name instead of the struct's raw bytes.
    void PrintTo (const IdentityCase& c, std::ostream* os)    { *os << formatName (c.format); }

    // Lines every format must report alike; the parameter count here is the same 216 that
    // ParameterListTest expects from the identifier table.
    const std::map<juce::String, juce::String> common {
        { "name", "QV-KRT_free" },
        { "vendor", "ZO-Revirid" },
        { "inputs", "0" },
        { "outputs", "2" },
        { "accepts-midi", "yes" },
        { "produces-midi", "yes" },
        { "plugin-parameters", "216" },
    };

    // Takes the format's own lines by value and adds the common ones. std::map::insert never
    // overwrites a key already present, so a key in extra keeps its own value: passing { "vendor",
    // "other" } would expect "other", not the common vendor.
    std::map<juce::String, juce::String> with (std::map<juce::String, juce::String> extra)
    {
        extra.insert (common.begin(), common.end());
        return extra;
    }

    // Each format adds only what it alone reports: VST2 its version number, four-character id,
    // category and a second parameter count; VST3 a dotted version; LV2 its URI as unique-id.
    const IdentityCase identityCases[] = {
        { PluginFormat::vst2, with ({ { "format", "VST2" }, { "vendor-version", "117" }, { "unique-id", "Qv17" },
                                      { "category", "2 synth" }, { "parameters", "216" }, { "product", "QV-KRT_free" } }) },
        { PluginFormat::vst3, with ({ { "format", "VST3" }, { "version", "1.1.7" } }) },
        { PluginFormat::lv2,  with ({ { "format", "LV2" }, { "unique-id", "https://zo-revirid.invalid/plugins/qv-krt-free" } }) },
    };

    class IdentityTest : public ::testing::TestWithParam<IdentityCase> {};

    // Test names end in the format's name, so each instantiation can be picked out with a gtest
    // filter.
    std::string caseName (const ::testing::TestParamInfo<IdentityCase>& info)
    {
        return formatName (info.param.format);
    }
}

TEST_P (IdentityTest, ReportsTheIdentityAHostSees)
{
    const auto r = runHost (GetParam().format, { "--info" });
    ASSERT_EQ (r.exitCode, 0) << r.output;

    // ASSERT_NE ends the test at the first absent key, before it->second would read past the end;
    // a wrong value is only EXPECT_EQ, so every mismatch of the run gets reported.
    for (const auto& [key, value] : GetParam().expected)
    {
        const auto it = r.identity.find (key);
        ASSERT_NE (it, r.identity.end()) << key << " missing in\n" << r.output;
        EXPECT_EQ (it->second, value) << key;
    }
}

// One test per element of identityCases, three in all.
INSTANTIATE_TEST_SUITE_P (AllFormats, IdentityTest, ::testing::ValuesIn (identityCases), caseName);

TEST (OutputPinTest, Vst2ReportsOneActiveStereoPair)
{
    // effGetOutputProperties as a VST 2 host reads it: both pins active with
    // a valid speaker arrangement (flags 1 | 4), the first marked as the start
    // of a stereo pair (2), both in the stereo arrangement (1). Hosts that see
    // flags 0 take the outputs for two inactive mono pins.
    const auto r = runHost (PluginFormat::vst2, { "--info" });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    // Checked by ASSERT so the at() calls below have an entry to read; the expected flags follow
    // the sum above: 1 | 2 | 4 = 7 for the left pin, 1 | 4 = 5 for the right one.
    ASSERT_EQ (r.identity.count ("output-pin 0"), 1u) << r.output;
    EXPECT_EQ (r.identity.at ("output-pin 0"), "label=Output L; flags=7 active stereo speaker; arrangement=1 stereo");
    EXPECT_EQ (r.identity.at ("output-pin 1"), "label=Output R; flags=5 active speaker; arrangement=1 stereo");
    // A third pin would mean a second output pair.
    EXPECT_EQ (r.identity.count ("output-pin 2"), 0u);
}

TEST (OutputPinTest, Vst3AndLv2ReportOneStereoOutputBus)
{
    for (auto f : { PluginFormat::vst3, PluginFormat::lv2 })
    {
        SCOPED_TRACE (formatName (f));
        const auto r = runHost (f, { "--info" });
        ASSERT_EQ (r.exitCode, 0) << r.output;

        for (const auto* key : { "output-pin 0", "output-pin 1" })
        {
            ASSERT_EQ (r.identity.count (key), 1u) << r.output;
            // These lines carry "-" for flags and a named arrangement, so only that tail is
            // compared and the labels are left free.
            EXPECT_TRUE (r.identity.at (key).endsWith ("; flags=-; arrangement=stereo")) << r.identity.at (key);
        }

        EXPECT_EQ (r.identity.count ("output-pin 2"), 0u);
    }
}

//==============================================================================
class ParameterListTest : public ::testing::Test
{
protected:
    // Runs once before the suite's first test: each format's host runs with --params a single time
    // and every test below reads the same results, checking exitCode itself.
    static void SetUpTestSuite()
    {
        ids = tableIdentifiers();

        for (auto f : { PluginFormat::vst2, PluginFormat::vst3, PluginFormat::lv2 })
            lists[f] = runHost (f, { "--params" });
    }

    static inline juce::StringArray ids;
    // Shared by all tests of the suite and keyed by format; static inline needs no definition
    // outside the class.
    static inline std::map<PluginFormat, HostResult> lists;
};

TEST_F (ParameterListTest, TheCommittedIdentifierListCoversTheTable)
{
    // 216 agrees with the "plugin-parameters" line; the first three identifiers pin the order that
    // the indexed formats are checked against.
    ASSERT_EQ (ids.size(), 216);
    EXPECT_EQ (ids[0], "block1_seq_dir");
    EXPECT_EQ (ids[1], "block1_seq_size");
    EXPECT_EQ (ids[2], "block1_seq_snapshot");
}

TEST_F (ParameterListTest, Lv2NamesEveryTableIdentifierWithItsDefault)
{
    // LV2 is the one format that carries the identifiers themselves.
    const auto& r = lists[PluginFormat::lv2];
    ASSERT_EQ (r.exitCode, 0);
    const auto params = r.pluginParams();
    ASSERT_EQ ((int) params.size(), 216);

    juce::StringArray seen;

    for (const auto& p : params)
    {
        seen.add (p.identifier);
        EXPECT_TRUE (ids.contains (p.identifier)) << p.identifier;
        EXPECT_NEAR (p.defaultValue, expectedDefault (p.identifier), 1.0e-6) << p.identifier;
        // The host set nothing, so the freshly loaded plug-in must report each parameter at its
        // default.
        EXPECT_NEAR (p.value, p.defaultValue, 1.0e-6) << p.identifier;
    }

    // Both lists are sorted case-sensitively before comparing; ids is copied so it keeps the table
    // order the next test indexes by.
    seen.sort (false);
    auto sortedIds = ids;
    sortedIds.sort (false);
    EXPECT_EQ (seen, sortedIds);
}

TEST_F (ParameterListTest, IndexedFormatsListTheTableInOrderWithItsDefaults)
{
    // VST 2 and VST3 know parameters by position: position i must be the
    // table's identifier i, recognised by the name LV2 gives that identifier.
    std::map<juce::String, juce::String> nameOf;

    // Maps identifier to display name, because VST 2 and VST3 carry only names and positions.
    for (const auto& p : lists[PluginFormat::lv2].pluginParams())
        nameOf[p.identifier] = p.name;

    for (auto f : { PluginFormat::vst2, PluginFormat::vst3 })
    {
        SCOPED_TRACE (formatName (f));
        const auto& r = lists[f];
        ASSERT_EQ (r.exitCode, 0);
        // At least, not exactly, 216: the wrapper may append its own parameters, checked after the
        // loop.
        ASSERT_GE ((int) r.params.size(), 216);

        for (int i = 0; i < 216; ++i)
        {
            const auto& p = r.params[(size_t) i];
            SCOPED_TRACE (ids[i]);
            EXPECT_TRUE (p.fromPlugin);
            EXPECT_EQ (p.index, i);
            EXPECT_EQ (p.name, nameOf[ids[i]]);
            EXPECT_NEAR (p.defaultValue, expectedDefault (ids[i]), 1.0e-6);
            EXPECT_NEAR (p.value, p.defaultValue, 1.0e-6);
        }

        // Whatever follows belongs to the format's wrapper, not the plug-in.
        for (size_t i = 216; i < r.params.size(); ++i)
            EXPECT_FALSE (r.params[i].fromPlugin) << r.params[i].name;
    }
}

TEST_F (ParameterListTest, SameDisplayNamesInEveryFormat)
{
    // A std::set drops duplicates, so 216 entries from a list of 216 shows the names are unique;
    // the equalities then carry that to the other two formats.
    std::set<juce::String> vst2, vst3, lv2;

    for (const auto& p : lists[PluginFormat::vst2].pluginParams()) vst2.insert (p.name);
    for (const auto& p : lists[PluginFormat::vst3].pluginParams()) vst3.insert (p.name);
    for (const auto& p : lists[PluginFormat::lv2].pluginParams())  lv2.insert (p.name);

    EXPECT_EQ (vst2.size(), 216u);     // display names are unique
    EXPECT_EQ (vst2, vst3);
    EXPECT_EQ (vst2, lv2);
}

TEST (Lv2UriTest, APlugInOnLv2PathIsFoundByItsUri)
{
    // The test run puts the built bundle's folder on LV2_PATH.
    const auto r = runHostRaw ({ "--info", "--beats", "1", "https://zo-revirid.invalid/plugins/qv-krt-free" });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    EXPECT_EQ (r.identity.at ("format"), "LV2");
    EXPECT_EQ (r.identity.at ("name"), "QV-KRT_free");
    // The default pattern plays four steps a beat, so one beat gives four note-ons.
    EXPECT_EQ (r.eventsOfKind ("note-on").size(), 4u);
}
