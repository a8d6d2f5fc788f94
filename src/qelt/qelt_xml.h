// XML element trees. They are only built and rendered; there is no parser.
//
// Names must not be empty and are compared byte for byte. A null or empty value means none. The
// functions that take a `previous` code do nothing but return it when it is not kOk.
#pragma once

#include <cstdint>

#include "qelt/qelt_memory.h"
#include "qelt/qelt_result.h"

namespace zpsdk {

struct XmlElement;
using XmlPtr = HostPtr<XmlElement>;

// Frees the text of an element's value.
using XmlValueRelease = void (*)(char* value);

struct XmlElement {
    struct Attribute {
        HostString name;
        HostString value;
    };

    HostString name;
    std::unique_ptr<char, XmlValueRelease> value{nullptr, nullptr};
    HostVector<Attribute> attributes;
    HostVector<XmlPtr> children;
};

// Null for an empty name or when there is no memory. The value is copied.
XmlPtr qelt_xml_create_element(const char* name, const char* value);

// Frees the whole tree now.
void qelt_xml_free(XmlPtr* element);

ResultCode qelt_xml_add_child(XmlElement* parent, XmlPtr child);

// The child belongs to the parent. `outChild` may be null.
ResultCode qelt_xml_add_child_element(XmlElement* parent, ResultCode previous, const char* name,
                                      const char* value, XmlElement** outChild);
ResultCode qelt_xml_add_child_uint(XmlElement* parent, const char* name, std::uint32_t value,
                                   XmlElement** outChild);

// The element keeps the pointer, and passes it to `release` (if given) when it is done with it.
ResultCode qelt_xml_set_value(XmlElement* element, char* value, XmlValueRelease release);

// Removes any attribute of that name, and appends a new one if there is a value.
ResultCode qelt_xml_set_attr(XmlElement* element, const char* name, const char* value);
ResultCode qelt_xml_set_attr_int(XmlElement* element, const char* name, std::int32_t value);
ResultCode qelt_xml_set_attr_uint(XmlElement* element, const char* name, std::uint32_t value);
ResultCode qelt_xml_set_attr_chained(XmlElement* element, ResultCode previous, const char* name,
                                     const char* value);
ResultCode qelt_xml_set_attr_uint_chained(XmlElement* element, ResultCode previous,
                                          const char* name, std::uint32_t value);

// Follows a path such as "a/b/c" below `element`, creating what is missing, and gives the value to
// the last element. That one must be new, or the result is "already exists". A '+' after a name
// makes a new element even if there is one.
ResultCode qelt_xml_set_value_by_path(XmlElement* element, const char* path, const char* value);

// Null for a null element, when there is no memory, and while the XML module is down.
HostText qelt_xml_render(const XmlElement* element, bool declaration, bool indent, bool newline);

}  // namespace zpsdk
