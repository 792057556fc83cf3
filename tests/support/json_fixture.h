#pragma once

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
