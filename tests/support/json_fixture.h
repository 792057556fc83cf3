#pragma once

#include "core/json/json_write.h"

#include <QByteArray>
#include <memory>
#include <simdjson.h>

// Parses a JSON text for a reader test; the element lives as long as the fixture.
class JsonFixture
{
public:
    explicit JsonFixture(const QByteArray &text)
    {
        root_ = parser_.parse(text.constData(), size_t(text.size()), true).value();
    }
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
