/*
 * Builds small XML trees through the qelt_xml functions and compares the rendered text and the
 * result codes with literals. Most tests share a fixture that holds the support library and a root
 * element r; its helpers render that root or set values below it by path. The last test runs
 * without the fixture, so it holds no support library.
 */
#include <gmock/gmock.h>

#include <string>

#include "qelt/qelt_xml.h"
#include "support/allocations.h"
#include "support/log_capture.h"
#include "support/session.h"

namespace zpsdk {
namespace {

class Xml : public testing::Test {
protected:
    std::string render(bool pretty = false) {
        // The string copies the text before the temporary that owns it goes away, so the text must
        // not be null here.
        return qelt_xml_render(root.get(), pretty, pretty, pretty).get();
    }

    ResultCode set(const char* path, const char* value = "") {
        return qelt_xml_set_value_by_path(root.get(), path, value);
    }

    // Declared before root, so that it is constructed first and outlives it.
    test::SupportLibrary library;
    XmlPtr root = qelt_xml_create_element("r", nullptr);
};

TEST_F(Xml, IndentsExceptAfterText) {
    XmlElement* mixed = nullptr;
    qelt_xml_add_child_uint(root.get(), "x", 1, nullptr);
    qelt_xml_add_child_element(root.get(), kOk, "y", "text", &mixed);
    qelt_xml_add_child_element(mixed, kOk, "a", "", nullptr);
    qelt_xml_add_child_element(mixed, kOk, "b", nullptr, nullptr);
    EXPECT_EQ(render(), "<r><x>1</x><y>text<a/><b/></y></r>");
    // The child a stays on the line of the text that it follows, while b comes after an element
    // and is indented again.
    EXPECT_EQ(render(true),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
              "<r>\n"
              "  <x>1</x>\n"
              "  <y>text<a/>\n"
              "    <b/>\n"
              "  </y>\n"
              "</r>\n");
}

TEST_F(Xml, AnAttributeIsEscapedMovesToTheEndWhenSetAgainAndGoesWhenEmpty) {
    qelt_xml_set_attr(root.get(), "a", "first");
    qelt_xml_set_attr_int(root.get(), "b", -2);
    qelt_xml_set_attr_uint_chained(root.get(), kOk, "c", 3);
    qelt_xml_set_attr(root.get(), "a", "<&'x\">");
    qelt_xml_set_attr(root.get(), "c", "");
    // A code other than kOk that goes into a chained call comes back, and no d is added.
    EXPECT_EQ(qelt_xml_set_attr_chained(root.get(), 5, "d", "never"), 5U);
    EXPECT_EQ(qelt_xml_set_attr(root.get(), "", "x"), 0x900c0001);
    EXPECT_EQ(render(), R"(<r b="-2" a="&lt;&amp;&apos;x&quot;&gt;"/>)");
}

TEST_F(Xml, PathsShareWhatExistsUnlessForced) {
    EXPECT_EQ(set("a/b", "1"), kOk);
    EXPECT_EQ(set("/a/b", "2"), 0x900c000b);
    // A plus sign after a name forces a new element: here a second b in the same a, and below a
    // second a.
    EXPECT_EQ(set("a/b+", "3"), kOk);
    EXPECT_EQ(set("a+/c_9/", "4"), kOk);
    for (const char* malformed : {"", "/", "x y", "x+y", "a/+"}) {
        EXPECT_EQ(set(malformed), 0x900c0001) << malformed;
    }
    EXPECT_EQ(render(), "<r><a><b>1</b><b>3</b></a><a><c_9>4</c_9></a></r>");
}

TEST_F(Xml, ABorrowedValueIsReleasedWhenReplacedOrFreed) {
    std::string first = "first";
    std::string second = "second";
    // Marks released text in its first character, so first reads #irst once second has replaced
    // it.
    const XmlValueRelease mark = [](char* text) { *text = '#'; };
    qelt_xml_set_value(root.get(), first.data(), mark);
    qelt_xml_set_value(root.get(), second.data(), mark);
    EXPECT_EQ(first + render(), "#irst<r>second</r>");
    qelt_xml_free(&root);
    EXPECT_EQ(second, "#econd");
}

TEST_F(Xml, WithoutMemoryNothingIsCutShortSilently) {
    const std::string value(1000, 'v');
    const std::string expected = "<r><a><b>" + value + "</b></a></r>";
    test::failEachAllocation([&](const test::Allocations& watch) {
        const XmlPtr element = qelt_xml_create_element("r", nullptr);
        const ResultCode code = qelt_xml_set_value_by_path(element.get(), "a/b", value.c_str());
        if (code != kOk) {
            EXPECT_EQ(code, element == nullptr ? 0x900c0001 : 0x900c0002);
            return;
        }
        const HostText text = qelt_xml_render(element.get(), false, false, false);
        // Setting has succeeded here, so a failed allocation fell in the rendering, which must
        // then give null and not shortened text.
        EXPECT_STREQ(text.get(), watch.hasFailed() ? nullptr : expected.c_str());
    });
}

TEST_F(Xml, RenderingIsTimedOnRequest) {
    const test::LogCapture log(ZPSDK_LOG_TRACE);
    render();
    EXPECT_THAT(log.lines,
                testing::ElementsAre(testing::MatchesRegex(
                    R"(qelt_xml_glue 8 350000 CNT\|[ 0-9]{10}\|xml render\|5\|0x00000000\|)")));
}

TEST(XmlDown, NothingIsRendered) {
    EXPECT_EQ(qelt_xml_render(qelt_xml_create_element("r", "").get(), true, true, true), nullptr);
}

}  // namespace
}  // namespace zpsdk
