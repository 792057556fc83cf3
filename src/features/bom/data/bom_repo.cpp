/*
 * Fetches the list of bills through the shared record-list base and sends new or changed bills
 * itself, returning the server's message text.
 */
#include "features/bom/data/bom_repo.h"
#include "data/master_data/record_list_reading.h"

BomRepo::BomRepo(BaseAPI &api, QObject *parent)
    : RecordListRepo(
        api, QStringLiteral("/api/bom"), QStringLiteral("/get_all"),
        [](const HttpResponse &answer) {
            return readDataList<BoMModel>(answer, "bill of materials");
        },
        parent)
{ }

QCoro::Task<QString> BomRepo::create(OrderedJson body)
{
    auto sending = api_.create(body, path() + QStringLiteral("/new"));
    const HttpResponse response = co_await std::move(sending);
    co_return response.messageText();
}

// The id goes into the address: 7 ends it in "/update/7". An exception while waiting is not caught
// here and reaches the awaiting caller.
QCoro::Task<QString> BomRepo::update(OrderedJson body, qint64 id)
{
    auto sending = api_.update(body, path() + QStringLiteral("/update/") + QString::number(id));
    const HttpResponse response = co_await std::move(sending);
    co_return response.messageText();
}
