// Turns an element tree into text.
#include <cstring>
#include <string_view>
#include <utility>

#include "qelt/qelt_modules.h"
#include "qelt/qelt_string.h"
#include "qelt/qelt_text_builder.h"
#include "qelt/qelt_time.h"
#include "qelt/qelt_xml.h"

namespace zpsdk {
namespace {

constexpr LogSource kSource{"qelt_xml_glue", Package::xml};
constexpr std::string_view kDeclaration = R"(<?xml version="1.0" encoding="UTF-8" ?>)";

// The default case serves the double quote, since writeEscaped passes only the five characters it
// searches for. One added to that search needs its own case here.
std::string_view entityOf(char c) {
    switch (c) {
        case '<': return "&lt;";
        case '>': return "&gt;";
        case '&': return "&amp;";
        case '\'': return "&apos;";
        default: return "&quot;";
    }
}

class Renderer {
public:
    Renderer(bool indent, bool newline)
        : indentWidth_(indent ? 2 : 0), lineEnd_(newline ? "\n" : "") {}

    // Callable on an rvalue only: finish() takes the text out of the builder, so a Renderer serves
    // one tree.
    HostText render(const XmlElement& root, bool declaration) && {
        if (declaration) {
            write(kDeclaration, lineEnd_);
        }
        writeElement(root, 0, false);
        return std::move(out_).finish();
    }

private:
    template <typename... Texts>
    void write(const Texts&... texts) {
        (out_.append(texts), ...);
    }

    void writeIndent(std::size_t depth) { out_.append(depth * indentWidth_, ' '); }

    // Writes plain runs whole and each special character as its entity: a&b goes out in three
    // pieces. The loop has ruled out the terminator, so a run of length 0 means that *text is
    // special.
    void writeEscaped(const char* text) {
        while (*text != '\0') {
            const std::size_t plain = std::strcspn(text, "<>&'\"");
            write(plain > 0 ? std::string_view(text, plain) : entityOf(*text));
            text += plain > 0 ? plain : 1;
        }
    }

    // followsText marks the first child of an element that has a value. No line end separates the
    // two, so indenting there would add spaces to the text.
    void writeElement(const XmlElement& element, std::size_t depth, bool followsText) {
        writeIndent(followsText ? 0 : depth);
        write("<", element.name);
        for (const XmlElement::Attribute& attribute : element.attributes) {
            write(" ", attribute.name, "=\"");
            writeEscaped(attribute.value.c_str());
            write("\"");
        }
        // An empty value counts as none, so without children the element closes itself.
        const bool hasValue = element.value != nullptr && *element.value != '\0';
        if (!hasValue && element.children.empty()) {
            write("/>", lineEnd_);
            return;
        }
        write(">");
        if (hasValue) {
            writeEscaped(element.value.get());
        } else {
            write(lineEnd_);
        }
        for (const XmlPtr& child : element.children) {
            writeElement(*child, depth + 1, hasValue && child == element.children.front());
        }
        // Each child has written its own line end, so the closing tag is indented like the opening
        // one. After a value alone it stays on the same line.
        writeIndent(element.children.empty() ? 0 : depth);
        write("</", element.name, ">", lineEnd_);
    }

    std::size_t indentWidth_;
    std::string_view lineEnd_;
    TextBuilder out_;
};

}  // namespace

HostText qelt_xml_render(const XmlElement* element, bool declaration, bool indent, bool newline) {
    if (qelt_xml_is_initialized() == 0 || element == nullptr) {
        return nullptr;
    }
    const PerformanceCounter counter;
    HostText text = Renderer(indent, newline).render(*element, declaration);
    counter.log(kSource, "xml render", qelt_string_size(text.get()), kOk, "");
    return text;
}

}  // namespace zpsdk
