#include "qelt/qelt_xml.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "qelt/qelt_guard.h"
#include "qelt/qelt_string.h"

namespace zpsdk {
namespace {

constexpr LogSource kSource{"qelt_xml", Package::xml};
constexpr ResultCode kInvalidArgument = kSource.error(Reason::invalidArgument);

bool isSet(const char* text) {
    return text != nullptr && *text != '\0';
}

// The element holds its own copy of `value`, if that is set. Throws std::bad_alloc.
XmlPtr elementWithCopy(std::string_view name, const char* value) {
    auto element = makeHost<XmlElement>();
    element->name = name;
    if (isSet(value)) {
        element->value = {requireMemory(qelt_string_dup(value)).release(), qelt_string_free};
    }
    return element;
}

struct PathSegment {
    std::string_view name;
    bool forced;
    bool last;
};

PathSegment takeSegment(std::string_view& path) {
    const auto skip = [&](char c) {
        const bool found = path.starts_with(c);
        path.remove_prefix(found ? 1 : 0);
        return found;
    };
    const auto isNameCharacter = [](char c) {
        const char upper = toUpperAscii(c);
        return (upper >= 'A' && upper <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    };
    skip('/');
    const std::string_view name(path.begin(), std::ranges::find_if_not(path, isNameCharacter));
    path.remove_prefix(name.size());
    const bool forced = skip('+');
    require(!name.empty() && (path.empty() || skip('/')), kInvalidArgument);
    return {name, forced, path.empty()};
}

XmlElement* findChild(const XmlElement& parent, std::string_view name) {
    const auto found = std::ranges::find_if(
        parent.children, [&](const XmlPtr& child) { return child->name == name; });
    return found != parent.children.end() ? found->get() : nullptr;
}

}  // namespace

XmlPtr qelt_xml_create_element(const char* name, const char* value) try {
    return isSet(name) ? elementWithCopy(name, value) : nullptr;
} catch (const std::bad_alloc&) {
    return nullptr;
}

void qelt_xml_free(XmlPtr* element) {
    if (element != nullptr) {
        element->reset();
    }
}

ResultCode qelt_xml_add_child(XmlElement* parent, XmlPtr child) {
    return catchingFailures(kSource, [&] {
        require(parent != nullptr && child != nullptr, kInvalidArgument);
        parent->children.push_back(std::move(child));
    });
}

ResultCode qelt_xml_add_child_element(XmlElement* parent, ResultCode previous, const char* name,
                                      const char* value, XmlElement** outChild) {
    if (previous != kOk) {
        return previous;
    }
    return catchingFailures(kSource, [&] {
        requireOk(qelt_xml_add_child(parent, requireMemory(qelt_xml_create_element(name, value))));
        setOptional(outChild, parent->children.back().get());
    });
}

ResultCode qelt_xml_add_child_uint(XmlElement* parent, const char* name, std::uint32_t value,
                                   XmlElement** outChild) {
    DecimalText text;
    qelt_string_utoa(value, text.data(), text.size());
    return qelt_xml_add_child_element(parent, kOk, name, text.data(), outChild);
}

ResultCode qelt_xml_set_value(XmlElement* element, char* value, XmlValueRelease release) {
    if (element == nullptr) {
        return report(kSource, kInvalidArgument);
    }
    const XmlValueRelease keep = [](char* /*value*/) {};
    element->value = {value, release != nullptr ? release : keep};
    return kOk;
}

ResultCode qelt_xml_set_attr(XmlElement* element, const char* name, const char* value) {
    return catchingFailures(kSource, [&] {
        require(element != nullptr && isSet(name), kInvalidArgument);
        std::erase_if(element->attributes, [&](const auto& each) { return each.name == name; });
        if (isSet(value)) {
            element->attributes.push_back({name, value});
        }
    });
}

ResultCode qelt_xml_set_attr_int(XmlElement* element, const char* name, std::int32_t value) {
    DecimalText text;
    qelt_string_itoa(value, text.data(), text.size());
    return qelt_xml_set_attr(element, name, text.data());
}

ResultCode qelt_xml_set_attr_uint(XmlElement* element, const char* name, std::uint32_t value) {
    DecimalText text;
    qelt_string_utoa(value, text.data(), text.size());
    return qelt_xml_set_attr(element, name, text.data());
}

ResultCode qelt_xml_set_attr_chained(XmlElement* element, ResultCode previous, const char* name,
                                     const char* value) {
    return previous != kOk ? previous : qelt_xml_set_attr(element, name, value);
}

ResultCode qelt_xml_set_attr_uint_chained(XmlElement* element, ResultCode previous,
                                          const char* name, std::uint32_t value) {
    return previous != kOk ? previous : qelt_xml_set_attr_uint(element, name, value);
}

ResultCode qelt_xml_set_value_by_path(XmlElement* element, const char* path, const char* value) {
    return catchingFailures(kSource, [&] {
        require(element != nullptr && isSet(path), kInvalidArgument);
        for (std::string_view rest = path; !rest.empty();) {
            const PathSegment segment = takeSegment(rest);
            if (XmlElement* child = segment.forced ? nullptr : findChild(*element, segment.name)) {
                require(!segment.last, kSource.error(Reason::alreadyExists));
                element = child;
            } else {
                element->children.push_back(
                    elementWithCopy(segment.name, segment.last ? value : nullptr));
                element = element->children.back().get();
            }
        }
    });
}

}  // namespace zpsdk
