#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

/** Text forms shared by the host state, the preset files and the settings file. */
namespace StateXml
{
    /** Numbers in states and snapshot trees are written with 20 significant
        digits, as the plug-in always has: 1.1 is stored as 1.1000000000000000888,
        a whole number without a decimal point. */
    juce::String formatNumber (double value);

    /** The XML form of a value tree: one element per node (tag = type), one
        attribute per property in property order, numbers as formatNumber
        writes them and text unchanged. Returns nullptr for an invalid tree. */
    std::unique_ptr<juce::XmlElement> createXml (const juce::ValueTree& tree);

    /** Calls fn (const juce::Identifier& name, const juce::String& text) for
        every attribute of an element in document order, in one pass (the
        element's own access by name or by index walks its list every time).
        An attribute the library decodes from its "base64:" form is left out,
        as a look-up by its name never finds it either. */
    template <typename Fn>
    void forEachTextAttribute (const juce::XmlElement& xml, Fn&& fn)
    {
        juce::NamedValueSet attributes;
        attributes.setFromXmlAttributes (xml);

        for (const auto& attribute : attributes)
            if (! attribute.value.isBinaryData())
                fn (attribute.name, attribute.value.toString());
    }

    /** A value tree made from an element: attributes become text properties,
        child elements become children; text content is dropped. */
    juce::ValueTree createTree (const juce::XmlElement& xml);

    /** Deeper nesting than this is refused before parsing: the library's
        parser recurses once per level and a hostile document could exhaust
        the stack. The plug-in's own documents are four levels deep. */
    constexpr int maxNestingDepth = 256;

    /** A quick scan of XML text for shapes the library's parser cannot be
        trusted with, none of which the plug-in ever writes: nesting deeper
        than maxNestingDepth, a DTD (whose entities could expand without
        bound) and a processing instruction after the first element (on
        which the parser loops for ever), text that is not well-formed UTF-8
        (the parser reads past the end of a multi-byte character cut short,
        and the library's pool of names would keep a name in malformed bytes
        for later documents), and a numeric character reference without its
        ';', on which the parser reads past the end of the text. Comments,
        CDATA sections and quoted attribute values are read as the parser
        reads them, so markup-like text inside them cannot hide the real
        depth. The scan ends at the first zero byte, where the parser's text
        ends. */
    bool isSafeToParse (const void* data, size_t numBytes) noexcept;

    /** Files larger than this are not parsed as presets or settings. */
    constexpr juce::int64 maxFileBytes = 16 * 1024 * 1024;

    /** Parses a file as an XML document. External entities are never
        resolved, oversized files are refused and a document cut short
        counts as unreadable; nullptr when the file is missing, too large or
        not complete XML. */
    std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file);
}
