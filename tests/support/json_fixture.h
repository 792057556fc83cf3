#pragma once

#include "core/json/json_reader.h"
#include "core/json/json_write.h"

#include <QByteArray>
#include <simdjson.h>

// A JSON text for a reader test, read in one pass like an answer; the root
// lives as long as the fixture.
class JsonFixture
{
public:
    explicit JsonFixture(const QByteArray &text)
        : text_(text.constData(), size_t(text.size()))
        , document_(parser_.iterate(text_).value())
    { }
    JsonValue root() { return JsonValue::root(document_); }

private:
    simdjson::padded_string text_;
    simdjson::ondemand::parser parser_;
    simdjson::ondemand::document document_;
};

// A JSON text parsed whole, for tests that look into an answer freely.
class JsonDom
{
public:
    explicit JsonDom(const QByteArray &text)
        : root_(parser_.parse(text.constData(), size_t(text.size()), true).value())
    { }
    simdjson::dom::element root() const { return root_; }

private:
    simdjson::dom::parser parser_;
    simdjson::dom::element root_;
};

// The text of a JSON value built in a test, keys in the order written.
inline QByteArray jsonText(const OrderedJson &json)
{
    return QByteArray::fromStdString(json.dump());
}

// A page of records as the list calls answer it.
inline OrderedJson pageAnswer(OrderedJson records, int total, int pages = 1, int currentPage = 1)
{
    return OrderedJson {{"data", std::move(records)},
        {"pagination", {{"total", total}, {"pages", pages}, {"current_page", currentPage}}}};
}
