#include "base/JsonWrite.h"

#include <type_traits>

namespace dorva
{
namespace
{
    static_assert (std::is_same_v<juce::String::CharPointerType, juce::CharPointer_UTF8>, "runs of bytes are copied as UTF-8");

    void writeEscaped (juce::MemoryOutputStream& out, juce::juce_wchar c)
    {
        // as JUCE's formatter escapes them: \uXXXX in lower-case hex, UTF-16 halves beyond it
        const auto unit = [&out] (unsigned int value)
        {
            out << "\\u" << juce::String::toHexString ((int) value).paddedLeft ('0', 4);
        };

        switch (c)
        {
            case '\"':
                out << "\\\"";
                return;
            case '\\':
                out << "\\\\";
                return;
            case '\a':
                out << "\\a";
                return;
            case '\b':
                out << "\\b";
                return;
            case '\f':
                out << "\\f";
                return;
            case '\t':
                out << "\\t";
                return;
            case '\r':
                out << "\\r";
                return;
            case '\n':
                out << "\\n";
                return;
            default:
                break;
        }

        if (juce::CharPointer_UTF16::getBytesRequiredFor (c) > 2)
        {
            juce::CharPointer_UTF16::CharType halves[2];
            juce::CharPointer_UTF16 utf16 (halves);
            utf16.write (c);
            unit ((unsigned short) halves[0]);
            unit ((unsigned short) halves[1]);
            return;
        }

        unit ((unsigned short) c);
    }

    bool isPlain (char byte)
    {
        const auto b = (unsigned char) byte;
        return b >= 32 && b < 127 && b != '"' && b != '\\';
    }

    void writeString (juce::MemoryOutputStream& out, const juce::String& text)
    {
        out.writeByte ('"');
        auto p = text.getCharPointer();

        for (;;)
        {
            const auto* run = p.getAddress();
            const auto* end = run;

            while (isPlain (*end))
                ++end;

            if (end != run)
                out.write (run, (size_t) (end - run));

            p = juce::String::CharPointerType (end);
            const auto c = p.getAndAdvance();

            if (c == 0)
                break;

            writeEscaped (out, c);
        }

        out.writeByte ('"');
    }

    void write (juce::MemoryOutputStream& out, const juce::var& value)
    {
        if (value.isString())
        {
            writeString (out, value.toString());
        }
        else if (const auto* array = value.getArray())
        {
            out.writeByte ('[');

            for (int i = 0; i < array->size(); ++i)
            {
                if (i > 0)
                    out.write (", ", 2);

                write (out, array->getReference (i));
            }

            out.writeByte (']');
        }
        else if (auto* object = value.getDynamicObject())
        {
            out.writeByte ('{');
            const auto& properties = object->getProperties();

            for (int i = 0; i < properties.size(); ++i)
            {
                if (i > 0)
                    out.write (", ", 2);

                writeString (out, properties.getName (i).toString());
                out.write (": ", 2);
                write (out, *properties.getVarPointerAt (i));
            }

            out.writeByte ('}');
        }
        else
        {
            // numbers, booleans, null: rare, and written by JUCE itself
            out << juce::JSON::toString (value, true);
        }
    }
} // namespace

void writeJsonOnOneLine (juce::MemoryOutputStream& out, const juce::var& value)
{
    write (out, value);
}

juce::String jsonOnOneLine (const juce::var& value)
{
    juce::MemoryOutputStream out (1024);
    write (out, value);
    return out.toUTF8();
}
} // namespace dorva
