/*
 * Table-driven test of the login form: each row replays a list of events into a new LoginBloc,
 * then compares the resulting form status and both field statuses with the expected ones.
 */
#include "features/login/bloc/login_bloc.h"
#include "test_main.h"

#include <QtTest>

using Events = QList<LoginEvent>;
// Qt Test stores column values by meta-type, so addColumn and QFETCH need this declaration.
Q_DECLARE_METATYPE(Events)

class TestLoginBloc : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void formStatus_data()
    {
        QTest::addColumn<Events>("events");
        QTest::addColumn<FormStatus>("status");
        QTest::addColumn<InputStatus>("username");
        QTest::addColumn<InputStatus>("password");
        QTest::newRow("opening") << Events {} << FormStatus::pure << InputStatus::pure
                                 << InputStatus::pure;
        // One valid field is not enough: the untouched password stays pure, yet the form is
        // already invalid.
        QTest::newRow("user name only") << Events {UsernameChanged {"ana"}} << FormStatus::invalid
                                        << InputStatus::valid << InputStatus::pure;
        // Clearing an edited field gives invalid, not a return to pure.
        QTest::newRow("user name typed then deleted")
            << Events {UsernameChanged {"a"}, UsernameChanged {""}} << FormStatus::invalid
            << InputStatus::invalid << InputStatus::pure;
        // Three spaces count as a password, so trimming the input would break this row.
        QTest::newRow("blank password is valid")
            << Events {PasswordChanged {"   "}, UsernameChanged {"ana"}} << FormStatus::valid
            << InputStatus::valid << InputStatus::valid;
        QTest::newRow("password deleted")
            << Events {UsernameChanged {"ana"}, PasswordChanged {"x"}, PasswordChanged {""}}
            << FormStatus::invalid << InputStatus::valid << InputStatus::invalid;
    }

    void formStatus()
    {
        QFETCH(Events, events);
        QFETCH(FormStatus, status);
        QFETCH(InputStatus, username);
        QFETCH(InputStatus, password);
        LoginBloc bloc;
        for (const LoginEvent &event : events)
            bloc.add(event);
        // State is read straight after the last add, with no event loop running between, so events
        // must take effect synchronously.
        QCOMPARE(bloc.state().status, status);
        QCOMPARE(bloc.state().username.status(), username);
        QCOMPARE(bloc.state().password.status(), password);
        // Pure and invalid forms must both give false here.
        QCOMPARE(isValidated(bloc.state().status), status == FormStatus::valid);
    }
};

VELMORA_TEST_GUILESS_MAIN(TestLoginBloc)
#include "test_login_bloc.moc"
