#include "StateXml.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace StateXml
{
    juce::String formatNumber (double value)
    {
        char text[64];
        std::snprintf (text, sizeof (text), "%.20g", value);
        return text;
    }

    std::unique_ptr<juce::XmlElement> createXml (const juce::ValueTree& tree)
    {
        if (! tree.isValid())
            return nullptr;

        auto xml = std::make_unique<juce::XmlElement> (tree.getType().toString());

        for (int i = 0; i < tree.getNumProperties(); ++i)
        {
            const auto name = tree.getPropertyName (i);
            const auto& value = tree.getProperty (name);

            if (auto* data = value.getBinaryData())
                xml->setAttribute ("base64:" + name.toString(), data->toBase64Encoding());
            else if (value.isDouble() || value.isInt() || value.isInt64())
                xml->setAttribute (name, formatNumber ((double) value));
            else
                xml->setAttribute (name, value.toString());
        }

        for (const auto& child : tree)
            if (auto childXml = createXml (child))
                xml->addChildElement (childXml.release());

        return xml;
    }

    namespace
    {
        /** The properties of createTree, by the attributes' positions: each
            access by index walks the element's list from its start. */
        void setPropertiesByIndex (juce::ValueTree& tree, const juce::XmlElement& xml)
        {
            for (int i = 0; i < xml.getNumAttributes(); ++i)
            {
                const auto& name = xml.getAttributeName (i);

                if (name.isEmpty())
                    continue;

                const auto& text = xml.getAttributeValue (i);
                juce::MemoryBlock data;

                if (name.startsWith ("base64:") && name.length() > 7 && data.fromBase64Encoding (text))
                    tree.setProperty (name.substring (7), juce::var (data), nullptr);
                else
                    tree.setProperty (name, text, nullptr);
            }
        }
    }

    juce::ValueTree createTree (const juce::XmlElement& xml)
    {
        if (xml.isTextElement() || xml.getTagName().isEmpty())
            return {};

        juce::ValueTree tree (xml.getTagName());

        // The same properties in one pass: the library's reading of the
        // attributes decodes "base64:" names as createTree does, except a
        // name that is "base64:" alone, which it turns into an empty name
        // where createTree keeps the text; an element with one of those
        // (never written by the plug-in) is read by position instead.
        juce::NamedValueSet attributes;
        attributes.setFromXmlAttributes (xml);

        bool emptyDecodedName = false;

        for (const auto& attribute : attributes)
            emptyDecodedName = emptyDecodedName || (attribute.name.isNull() && attribute.value.isBinaryData());

        if (emptyDecodedName)
        {
            setPropertiesByIndex (tree, xml);
        }
        else
        {
            for (const auto& attribute : attributes)
                if (! attribute.name.isNull())
                    tree.setProperty (attribute.name, attribute.value, nullptr);
        }

        for (const auto* child : xml.getChildIterator())
            if (auto childTree = createTree (*child); childTree.isValid())
                tree.appendChild (childTree, nullptr);

        return tree;
    }

    namespace
    {
        /** True when none of the eight bytes at p is '&' or has its top bit
            set: bytes the first pass of isSafeToParse has nothing to do with. */
        constexpr std::uint64_t ones = 0x0101010101010101ull, highBits = 0x8080808080808080ull;

        std::uint64_t loadWord (const char* p) noexcept
        {
            std::uint64_t word;
            std::memcpy (&word, p, sizeof (word));
            return word;
        }

        /** Non-zero when one of the word's bytes is below n (n at most 128). */
        constexpr std::uint64_t hasByteBelow (std::uint64_t word, unsigned n) noexcept
        {
            return (word - ones * n) & ~word & highBits;
        }

        /** Non-zero when one of the word's bytes is c. */
        constexpr std::uint64_t hasByte (std::uint64_t word, unsigned char c) noexcept
        {
            return hasByteBelow (word ^ (ones * c), 1);
        }

        bool isPlainAsciiWord (const char* p) noexcept
        {
            const auto word = loadWord (p);
            return (word & highBits) == 0 && hasByte (word, '&') == 0;
        }

        /** True when none of the eight bytes at p means anything inside a
            tag: no markup character, quote, '=' or white space (nor any
            other control character). */
        bool isPlainTagWord (const char* p) noexcept
        {
            const auto word = loadWord (p);
            return (hasByteBelow (word, 0x21) | hasByte (word, '<') | hasByte (word, '>') | hasByte (word, '=')
                     | hasByte (word, '"') | hasByte (word, '\'')) == 0;
        }
    }

    bool isSafeToParse (const void* data, size_t numBytes) noexcept
    {
        // The scan follows the parser's reading of markup: comments, CDATA
        // sections and processing instructions are skipped whole, and a tag
        // ends at the first '>' outside a quoted attribute value. Text the
        // parser never reads as markup ("</" inside a comment, say) must not
        // lower the depth, or a document as deep as the stack allows would
        // pass. Counting too deep only refuses a document; the plug-in never
        // writes one near the limit.
        //
        // Runs of bytes that matter to neither pass are skipped with the C
        // library's searches and eight bytes at a time: every state the
        // plug-in loads is scanned first.
        const auto* text = static_cast<const char*> (data);
        int depth = 0;
        bool inElements = false;

        // The parser reads up to the first zero byte.
        if (const auto* end = static_cast<const char*> (std::memchr (text, 0, numBytes)))
            numBytes = (size_t) (end - text);

        const auto startsWith = [&] (size_t i, const char* word)
        {
            const auto length = std::strlen (word);
            return i + length <= numBytes && std::memcmp (text + i, word, length) == 0;
        };

        // Index just past the next occurrence of 'word' at or after i, or numBytes.
        const auto skipPast = [&] (size_t i, const char* word)
        {
            const auto length = std::strlen (word);

            if (i >= numBytes)
                return numBytes;

            const auto* found = static_cast<const char*> (memmem (text + i, numBytes - i, word, length));
            return found != nullptr ? (size_t) (found - text) + length : numBytes;
        };

        // Index of the next 'c' at or after i, or numBytes.
        const auto find = [&] (size_t i, char c)
        {
            if (i >= numBytes)
                return numBytes;

            const auto* found = static_cast<const char*> (std::memchr (text + i, c, numBytes - i));
            return found != nullptr ? (size_t) (found - text) : numBytes;
        };

        // Anywhere, inside comments and attribute values too.
        for (size_t i = 0; i < numBytes; ++i)
        {
            while (i + 8 <= numBytes && isPlainAsciiWord (text + i))
                i += 8;

            if (i >= numBytes)
                break;

            const auto byte = (unsigned char) text[i];

            if (byte >= 0x80)
            {
                // Only well-formed UTF-8. The parser steps over a multi-byte
                // character by its first byte alone, so one cut short at the
                // end would take it past the end. And the library decodes a
                // stray continuation byte, an over-long form or a surrogate
                // as some other character: a name in such bytes goes into
                // its pool of names (shared by every later document, of any
                // loader) as those bytes, equal to the name's characters, so
                // a later file with the same name in plain text is given
                // these bytes as its name and written back unreadable.
                if (byte < 0xc2 || byte > 0xf4)
                    return false;

                const size_t following = byte >= 0xf0 ? 3 : (byte >= 0xe0 ? 2 : 1);
                const unsigned char lowest = byte == 0xe0 ? 0xa0 : (byte == 0xf0 ? 0x90 : 0x80);
                const unsigned char highest = byte == 0xed ? 0x9f : (byte == 0xf4 ? 0x8f : 0xbf);

                for (size_t n = 1; n <= following; ++n)
                {
                    if (i + n >= numBytes)
                        return false;

                    const auto next = (unsigned char) text[i + n];

                    if (n == 1 ? (next < lowest || next > highest) : (next & 0xc0) != 0x80)
                        return false;
                }

                i += following;
                continue;
            }

            if (byte == '&' && i + 1 < numBytes && text[i + 1] == '#')
            {
                // A numeric character reference without its ';' makes the
                // parser skip one character more than is there at the end.
                size_t n = i + 2;

                while (n < numBytes && n < i + 16 && text[n] != ';')
                    ++n;

                if (n >= numBytes || text[n] != ';')
                    return false;

                continue;
            }
        }

        for (size_t i = find (0, '<'); i < numBytes; i = find (i + 1, '<'))
        {
            if (i + 1 >= numBytes)
                break;

            const char next = text[i + 1];

            if (startsWith (i, "<!--"))
            {
                i = skipPast (i + 4, "-->") - 1;
                continue;
            }

            if (startsWith (i, "<![CDATA["))
            {
                i = skipPast (i + 9, "]]>") - 1;
                continue;
            }

            if (next == '?')
            {
                if (inElements)
                    return false;

                i = skipPast (i + 2, "?>") - 1;
                continue;
            }

            if (startsWith (i, "<!DOCTYPE") || startsWith (i, "<!ENTITY"))
                return false;

            if (next == '/')
            {
                // The parser takes everything up to the next '>' as the closing tag.
                depth = juce::jmax (0, depth - 1);
                i = find (i + 1, '>') - 1;
                continue;
            }

            // An opening tag (anything else after '<' counts as one).
            inElements = true;
            size_t end = i + 1;
            bool afterEquals = false;

            while (end < numBytes && text[end] != '>')
            {
                if (end + 8 <= numBytes && isPlainTagWord (text + end))
                {
                    afterEquals = false;
                    end += 8;
                    continue;
                }

                const char c = text[end];

                if (c == '<')
                    return false;   // never well-formed inside a tag, and the parser can loop on it

                if (afterEquals && (c == '"' || c == '\''))
                {
                    // A quoted value: '>' inside it does not end the tag.
                    const auto closingQuote = find (end + 1, c);

                    if (std::memchr (text + end + 1, '<', closingQuote - (end + 1)) != nullptr)
                        return false;

                    afterEquals = false;
                    end = closingQuote < numBytes ? closingQuote + 1 : numBytes;
                    continue;
                }

                if (c == '=')
                    afterEquals = true;
                else if (! juce::CharacterFunctions::isWhitespace (c))
                    afterEquals = false;

                ++end;
            }

            if (end < numBytes && text[end - 1] == '/')
            {
                i = end;
                continue;   // an empty element
            }

            if (++depth > maxNestingDepth)
                return false;

            i = end;
        }

        return true;
    }

    bool endsWithClosedRoot (const juce::String& text, const juce::XmlElement& root)
    {
        const auto trimmed = text.trimEnd();

        if (! trimmed.endsWithChar ('>'))
            return false;

        if (root.getNumChildElements() == 0 && trimmed.endsWith ("/>"))
            return true;

        return trimmed.dropLastCharacters (1).trimEnd().endsWith ("</" + root.getTagName());
    }

    std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file)
    {
        if (! file.existsAsFile() || file.getSize() > maxFileBytes)
            return nullptr;

        // Parsed from text: a document given no input source cannot pull in
        // other files through external entities.
        const auto text = file.loadFileAsString();

        if (! isSafeToParse (text.toRawUTF8(), text.getNumBytesAsUTF8()))
            return nullptr;

        auto xml = juce::XmlDocument::parse (text);

        // The library's parser accepts a document that simply stops, and
        // would hand back whatever it read so far: a file cut short (by a
        // full disk, say) must count as unreadable, not as a state of zeros.
        if (xml != nullptr && ! endsWithClosedRoot (text, *xml))
            return nullptr;

        return xml;
    }
}
