#include "core/json/json_document.h"
#include "core/json/json_read_error.h"

#include <mutex>

namespace {

// A parser's buffers for a 2 MB page come to tens of megabytes; made afresh
// for every answer, the system hands them over page by page, and those page
// faults cost several times the parse itself. The parser of the last
// document is kept for the next one, unless it has grown for an unusually
// large answer, so what stays in memory is bounded.
class SpareParser
{
public:
    std::unique_ptr<simdjson::dom::parser> take()
    {
        const std::lock_guard lock(mutex_);
        return spare_ ? std::move(spare_) : std::make_unique<simdjson::dom::parser>();
    }

    void giveBack(std::unique_ptr<simdjson::dom::parser> parser)
    {
        if (parser->capacity() > largestKeptCapacity)
            return;
        const std::lock_guard lock(mutex_);
        if (!spare_)
            spare_ = std::move(parser);
    }

private:
    static constexpr size_t largestKeptCapacity = size_t(8) << 20;
    std::mutex mutex_;
    std::unique_ptr<simdjson::dom::parser> spare_;
};

SpareParser &spareParser()
{
    static SpareParser spare;
    return spare;
}

} // namespace

JsonDocument::JsonDocument(std::unique_ptr<simdjson::dom::parser> parser)
    : parser_(std::move(parser))
{ }

JsonDocument::~JsonDocument()
{
    if (parser_)
        spareParser().giveBack(std::move(parser_));
}

std::shared_ptr<const JsonDocument> JsonDocument::read(const char *bytes, size_t size, bool padded)
{
    if (size <= largeDocumentBytes) {
        // The spare parser's own buffers, kept warm for the next answer.
        std::shared_ptr<JsonDocument> document(new JsonDocument(spareParser().take()));
        const auto result = document->parser_->parse(bytes, size, !padded);
        if (result.error() != simdjson::SUCCESS)
            return nullptr;
        document->root_ = result.value_unsafe();
        return document;
    }
    // A large text: the parser's index of it, a good part of the memory a
    // parse takes, is let go as soon as the parse is done; only the values
    // stay, in a document of their own.
    std::shared_ptr<JsonDocument> document(new JsonDocument(nullptr));
    simdjson::dom::parser parser;
    const auto result = parser.parse_into_document(document->ownValues_, bytes, size, !padded);
    if (result.error() != simdjson::SUCCESS)
        return nullptr;
    document->root_ = result.value_unsafe();
    return document;
}

std::shared_ptr<const JsonDocument> JsonDocument::parseInPlace(const QByteArray &bytes)
{
    const bool padded = bytes.capacity() - bytes.size() >= qsizetype(simdjson::SIMDJSON_PADDING);
    return read(bytes.constData(), size_t(bytes.size()), padded);
}

std::shared_ptr<const JsonDocument> JsonDocument::parse(QByteArrayView bytes)
{
    return read(bytes.data(), size_t(bytes.size()), false);
}

QString describeFailure(const std::exception &failure)
{
    if (const auto *readError = dynamic_cast<const JsonReadError *>(&failure))
        return readError->description();
    return QString::fromUtf8(failure.what());
}
