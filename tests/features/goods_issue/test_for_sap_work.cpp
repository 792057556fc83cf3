#include "await.h"
#include "features/goods_issue/bloc/for_sap_work_bloc.h"
#include "features/goods_issue/data/for_sap_selection.h"
#include "json_fixture.h"
#include "repo_fixture.h"
#include "test_main.h"

#include <QtTest>
#include <rapidcheck.h>

#include <sstream>

// The For-SAP state holder driven by random sequences of what a user and a
// server do, against a real server on loopback that holds every request
// until the sequence answers it (in any order, well or badly). After every
// step the holder's state must be one the screen can show without lying.

namespace {

// One goods issue on the server.
struct WorldIssue
{
    std::optional<qint64> id; // one issue has none: it can never be selected
    QString branch;
    int day = 1; // of January 2024
    QList<std::tuple<QString, double, QString>> rows; // item, quantity, warehouse
    bool posted = false;
};

QString dateText(int day)
{
    return QDate(2024, 1, day).toString(QStringLiteral("MM/dd/yyyy"));
}

// What the server holds and how it answers, as the real one would.
class World
{
public:
    World()
    {
        for (int i = 1; i <= 10; ++i) {
            WorldIssue issue;
            if (i != 7)
                issue.id = i;
            issue.branch = i % 3 == 0 ? QStringLiteral("B") : QStringLiteral("A");
            issue.day = 1 + i % 3;
            issue.rows << std::tuple {QStringLiteral("FLOUR"), double(i), QStringLiteral("W1")};
            if (i % 2 == 0)
                issue.rows << std::tuple {QStringLiteral("SUGAR"), 0.25 * i,
                    i % 4 == 0 ? QStringLiteral("W1") : QStringLiteral("W2")};
            issues_ << issue;
        }
    }

    bool matches(const WorldIssue &issue, const GoodsIssueFilters &filters) const
    {
        auto day = [](const QString &text) {
            return QDate::fromString(text, QStringLiteral("MM/dd/yyyy")).day();
        };
        return (filters.branch.isEmpty() || issue.branch == filters.branch)
            && (filters.startDate.isEmpty() || issue.day >= day(filters.startDate))
            && (filters.endDate.isEmpty() || issue.day <= day(filters.endDate));
    }

    const WorldIssue *issue(qint64 id) const
    {
        for (const WorldIssue &issue : issues_)
            if (issue.id == id)
                return &issue;
        return nullptr;
    }

    CannedReply answer(const RecordedRequest &request)
    {
        if (request.method == "PUT") {
            const QJsonObject body = QJsonDocument::fromJson(request.body).object();
            for (const QJsonValue id : body.value(QStringLiteral("ids")).toArray())
                for (WorldIssue &issue : issues_)
                    if (issue.id == id.toInteger())
                        issue.posted = true;
            return CannedReply::json(R"({"message": "SAP number recorded"})");
        }
        auto param = [&](const char *key) {
            for (const auto &[name, value] : request.query)
                if (name == QLatin1String(key))
                    return value;
            return QString();
        };
        const GoodsIssueFilters filters {param("from_date"), param("to_date"), param("branch")};
        const int size = qMax(1, param("size").toInt());
        const int page = qMax(1, param("page").isEmpty() ? 1 : param("page").toInt());
        QList<const WorldIssue *> matching;
        for (const WorldIssue &issue : issues_)
            if (!issue.posted && matches(issue, filters))
                matching << &issue;
        OrderedJson records = OrderedJson::array();
        for (qsizetype i = qsizetype(page - 1) * size;
             i < matching.size() && i < qsizetype(page) * size; ++i) {
            const WorldIssue &issue = *matching[i];
            OrderedJson rows = OrderedJson::array();
            for (const auto &[item, quantity, warehouse] : issue.rows)
                rows.push_back({{"item_code", item.toStdString()}, {"quantity", quantity},
                    {"whsecode", warehouse.toStdString()}, {"uom", "KG"}});
            OrderedJson record {{"reference", "GI-" + std::to_string(issue.day)},
                {"branch", issue.branch.toStdString()}, {"issue_row", rows}};
            if (issue.id)
                record["id"] = *issue.id;
            records.push_back(record);
        }
        const int pages = int((matching.size() + size - 1) / size);
        return CannedReply::json(jsonText(pageAnswer(records, int(matching.size()), pages, page)));
    }

private:
    QList<WorldIssue> issues_;
};

// Runs events until `condition` holds, for at most a few seconds.
template <typename Condition> void waitFor(Condition condition)
{
    QDeadlineTimer deadline(3000);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    if (deadline.hasExpired() && qEnvironmentVariableIsSet("TRACE_STEPS"))
        qDebug() << "not settled";
}

// One thing the user or the server does.
struct Step
{
    enum Kind {
        tick, // the n-th issue on the page
        untick, // the n-th selected issue
        selectPage, // Select All
        selectAllMatching,
        cancelWalk,
        turnPage, // to page n % 4 + 1
        rowsPerPage, // 2, 3 or 4
        showResult, // branch, from and to picked by n
        clear,
        draftThenEscape, // filters chosen in the panel, then Esc: nothing is asked
        reload, // F5
        enterSapNumber, // 4711, 0, or a number too large
        answer, // the n-th held request answered as asked
        refuse, // ... with a 500
        dropAnswer, // ... with the connection reset halfway
        callOff, // Esc on the veil: every read waiting is called off
        signOut, // the holder ends with requests on their way; a new one starts
    };
    Kind kind = tick;
    int n = 0;
};

const char *kindName(Step::Kind kind)
{
    static const char *names[] = {"tick", "untick", "selectPage", "selectAllMatching", "cancelWalk",
        "turnPage", "rowsPerPage", "showResult", "clear", "draftThenEscape", "reload",
        "enterSapNumber", "answer", "refuse", "dropAnswer", "callOff", "signOut"};
    return names[kind];
}

std::ostream &operator<<(std::ostream &out, const Step &step)
{
    return out << kindName(step.kind) << ' ' << step.n;
}

// "tick 0, answer 1": the steps of a sequence, as a counterexample prints them.
std::vector<Step> parseSteps(const QString &text)
{
    std::vector<Step> steps;
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList words = part.simplified().split(QLatin1Char(' '));
        for (int kind = 0; kind <= Step::signOut; ++kind)
            if (words.first() == QLatin1String(kindName(Step::Kind(kind))))
                steps.push_back({Step::Kind(kind), words.value(1).toInt()});
    }
    return steps;
}

GoodsIssueFilters filtersPicked(int n)
{
    const QStringList branches {QString(), QStringLiteral("A"), QStringLiteral("B")};
    const QStringList froms {QString(), dateText(2), dateText(3)};
    const QStringList tos {QString(), dateText(2), dateText(1)};
    return {froms[(n / 3) % 3], tos[(n / 9) % 3], branches[n % 3]};
}

// The holder, the server and the world, stepped one event at a time.
class Run
{
public:
    Run()
    {
        fixture_.server->setHandler([](const RecordedRequest &) { return CannedReply::held(); });
        startHolder();
    }

    // Empty when every invariant holds after the step, else what broke.
    std::string apply(const Step &step)
    {
        const ForSapWorkState before = work_->state();
        const QList<GoodsIssueHeaderModel> &page = before.page.data;
        switch (step.kind) {
        case Step::tick:
            if (!page.isEmpty() && page[step.n % page.size()].id)
                work_->add(IssueTicked {*page[step.n % page.size()].id, true});
            break;
        case Step::untick:
            if (!before.selection.isEmpty())
                work_->add(
                    IssueTicked {*before.selection[step.n % before.selection.size()].id, false});
            break;
        case Step::selectPage:
            work_->add(SelectAllClicked {});
            break;
        case Step::selectAllMatching:
            work_->add(AllMatchingSelected {});
            break;
        case Step::cancelWalk:
            work_->add(MatchingWalkCancelled {});
            break;
        case Step::turnPage:
            work_->add(ForSapPageRequested {step.n % 4 + 1});
            break;
        case Step::rowsPerPage:
            work_->add(RowsPerPageChosen {2 + step.n % 3});
            break;
        case Step::showResult:
            work_->add(FiltersApplied {filtersPicked(step.n)});
            break;
        case Step::clear:
            work_->add(FiltersCleared {});
            break;
        case Step::draftThenEscape:
            break; // the draft lives in the panel; the holder hears nothing
        case Step::reload:
            work_->add(ListReloadRequested {});
            break;
        case Step::enterSapNumber: {
            const QStringList numbers {QStringLiteral("4711"), QStringLiteral("0"),
                QStringLiteral("99999999999999999999")};
            work_->add(SapNumberEntered {numbers[step.n % 3]});
            break;
        }
        case Step::answer:
        case Step::refuse:
        case Step::dropAnswer: {
            TestHttpServer &server = *fixture_.server;
            const int held = server.openHeldCount();
            if (held == 0)
                break;
            const int index = step.n % held;
            const RecordedRequest request = server.heldRequest(index);
            const int waiting = fixture_.client->callsInFlight();
            const qsizetype sent = server.requests().size();
            if (step.kind == Step::answer) {
                server.answerHeld(index, world_.answer(request));
            } else if (step.kind == Step::refuse) {
                server.answerHeld(index, CannedReply::text("", 500, "Internal Server Error"));
            } else {
                // The server did its work, but its answer never arrived whole.
                world_.answer(request);
                server.answerHeld(index, CannedReply::resetMidBody());
            }
            // The holder has heard the answer before the next step: its call
            // has ended, or what it sent on hearing it has arrived.
            waitFor([&] {
                return fixture_.client->callsInFlight() < waiting
                    || server.requests().size() > sent;
            });
            break;
        }
        case Step::callOff:
            fixture_.client->cancelReads();
            break;
        case Step::signOut:
            startHolder();
            break;
        }
        settle();
        return broken(step, before);
    }

    std::string trace() const
    {
        const ForSapWorkState &s = work_->state();
        std::ostringstream out;
        out << s.filtersInForce().summary().toStdString() << " page " << s.inForce.pageNumber()
            << " loading " << s.loading << " selected " << s.selection.size() << " shown "
            << s.page.data.size() << " held " << fixture_.server->heldCount() << " inflight "
            << fixture_.client->callsInFlight();
        return out.str();
    }

private:
    void startHolder()
    {
        work_.reset(); // its answers still on their way must find nothing to touch
        GoodsIssueQuery first;
        first.branch = QStringLiteral("A");
        first.size = 3;
        work_ = std::make_unique<ForSapWorkBloc>(*fixture_.api, first);
        work_->start();
        settle();
    }

    // Lets every call the holder made reach the server and every answer
    // given reach the holder. Reaching quiet is not required for the
    // invariants, which hold in every state; it keeps runs repeatable.
    void settle()
    {
        HttpClient &client = *fixture_.client;
        TestHttpServer &server = *fixture_.server;
        // Six connections to one server at a time; the rest wait their turn.
        waitFor([&] { return server.openHeldCount() >= qMin(client.callsInFlight(), 6); });
        QCoreApplication::processEvents();
    }

    std::string broken(const Step &step, const ForSapWorkState &before) const
    {
        const ForSapWorkState &state = work_->state();
        std::ostringstream out;
        const GoodsIssueFilters inForce = state.filtersInForce();
        for (const GoodsIssueHeaderModel &header : state.selection) {
            const WorldIssue *issue = header.id ? world_.issue(*header.id) : nullptr;
            if (!issue)
                out << "an issue without a known id is selected; ";
            else if (!world_.matches(*issue, inForce))
                out << "issue " << *header.id << " is selected but does not match the filters "
                    << inForce.summary().toStdString() << "; ";
        }
        if (state.selectedIds.size() != state.selection.size())
            out << "the selection holds an issue twice; ";
        if (state.lines != ForSapSelection::sumSelectedRows(state.selection))
            out << "the sums are not those of the selection; ";
        const bool writeWaits = state.update == FormStatus::submissionInProgress;
        if (state.canUpdateSap() != (!state.selection.isEmpty() && !writeWaits))
            out << "Update SAP is enabled wrongly; ";
        const qsizetype count = state.selection.size();
        const QString expected = count == 0 ? QStringLiteral("No goods issues selected")
            : count == 1                    ? QStringLiteral("1 goods issue selected")
                                            : QStringLiteral("%1 goods issues selected").arg(count);
        if (!state.selectionSummary().startsWith(expected))
            out << "the count line reads " << state.selectionSummary().toStdString() << "; ";
        // Only an answer changes the query in force, and only to one that was asked for.
        if (step.kind == Step::draftThenEscape && state.inForce != before.inForce)
            out << "a draft closed with Esc changed the filters; ";
        if (step.kind != Step::signOut && state.inForce != before.inForce && !state.listShown)
            out << "the query changed with no list shown; ";
        for (const GoodsIssueHeaderModel &header : state.page.data) {
            const WorldIssue *issue = header.id ? world_.issue(*header.id) : nullptr;
            if (issue && !world_.matches(*issue, inForce))
                out << "the page shows issue " << *header.id << ", which the bar filters out; ";
        }
        return out.str();
    }

    RepoFixture fixture_;
    World world_;
    std::unique_ptr<ForSapWorkBloc> work_;
};

// Runs `steps`; the first broken invariant, with the step that broke it.
std::string runSteps(const std::vector<Step> &steps)
{
    Run run;
    for (size_t i = 0; i < steps.size(); ++i) {
        const std::string broken = run.apply(steps[i]);
        if (qEnvironmentVariableIsSet("TRACE_STEPS"))
            qDebug() << kindName(steps[i].kind) << run.trace().c_str();
        if (!broken.empty()) {
            std::ostringstream out;
            out << "after step " << i + 1 << " (" << steps[i] << "): " << broken;
            return out.str();
        }
    }
    return {};
}

} // namespace

namespace rc {

template <> struct Arbitrary<Step>
{
    static Gen<Step> arbitrary()
    {
        // Answers come about as often as everything else, so lists do load.
        return gen::build<Step>(
            gen::set(&Step::kind,
                gen::weightedElement<Step::Kind>({{4, Step::tick}, {2, Step::untick},
                    {2, Step::selectPage}, {1, Step::selectAllMatching}, {1, Step::cancelWalk},
                    {2, Step::turnPage}, {1, Step::rowsPerPage}, {2, Step::showResult},
                    {1, Step::clear}, {1, Step::draftThenEscape}, {1, Step::reload},
                    {2, Step::enterSapNumber}, {10, Step::answer}, {2, Step::refuse},
                    {1, Step::dropAnswer}, {1, Step::callOff}, {1, Step::signOut}})),
            gen::set(&Step::n, gen::inRange(0, 27)));
    }
};

template <> void show(const Step &step, std::ostream &out)
{
    out << step;
}

} // namespace rc

class TestForSapWork : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Sequences once found wrong, kept so they stay right.
    void knownSequences_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::newRow("filter change refused keeps the selection of the list shown")
            << "answer 0, tick 0, tick 1, showResult 2, refuse 0, turnPage 1, answer 0";
        QTest::newRow("filter change called off, then a page key")
            << "answer 0, tick 0, showResult 2, callOff 0, turnPage 1, answer 0";
        QTest::newRow("answers out of order: the older one never wins")
            << "answer 0, tick 0, showResult 2, turnPage 1, answer 1, answer 0";
        QTest::newRow("update recorded, then the reload")
            << "answer 0, tick 0, tick 2, enterSapNumber 0, answer 0, answer 0";
        QTest::newRow("update without an answer clears and reloads")
            << "answer 0, selectPage 0, enterSapNumber 0, dropAnswer 0, answer 0";
        QTest::newRow("select all that match, then new filters before it ends")
            << "answer 0, selectPage 0, selectAllMatching 0, showResult 2, answer 1, answer 0";
        QTest::newRow("sign-out with a load and a write on their way")
            << "answer 0, tick 0, enterSapNumber 0, reload 0, signOut 0, answer 0, answer 0";
    }

    void knownSequences()
    {
        QFETCH(QString, steps);
        const std::string broken = runSteps(parseSteps(steps));
        QVERIFY2(broken.empty(), broken.c_str());
    }

    // Random sequences; a failure prints the shortest sequence it found,
    // which then belongs in the table above.
    void randomSequencesKeepTheScreenTrue()
    {
        const bool held = rc::check("the For-SAP state stays true to the list in force",
            [](const std::vector<Step> &steps) {
                const std::string broken = runSteps(steps);
                if (!broken.empty())
                    RC_FAIL(broken);
            });
        QVERIFY(held);
    }
};

VELMORA_TEST_MAIN(TestForSapWork)
#include "test_for_sap_work.moc"
