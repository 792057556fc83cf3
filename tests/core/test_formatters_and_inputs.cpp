/*
 * Checks the text formatters and the rules of the form inputs. Tables pair an input with the exact
 * text expected for dates, two-decimal amounts and shortest doubles, with rows chosen at rounding,
 * carry and notation limits. The remaining slots check the width limits of Responsive, how single
 * inputs combine into a form status through validateForm, and what makes two inputs equal.
 */
#include "core/form_inputs.h"
#include "core/formatters.h"
#include "features/bom/bloc/bom_rows_input.h"
#include "test_main.h"

#include <QtTest>
#include <limits>

class TestFormattersAndInputs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dateFormatterUsesTheValuesOwnZone_data()
    {
        QTest::addColumn<QString>("iso");
        QTest::addColumn<QString>("shown");
        QTest::newRow("afternoon") << "2024-03-07T14:05:00"
                                   << "03/07/2024 02:05 PM";
        QTest::newRow("midnight") << "2024-01-01T00:00:00"
                                  << "01/01/2024 12:00 AM";
        QTest::newRow("half past noon") << "2024-12-31T12:30:00"
                                        << "12/31/2024 12:30 PM";
        // A UTC value is shown by the UTC clock, not converted to the machine's zone.
        QTest::newRow("utc stays utc") << "2024-03-07T23:59:00Z"
                                       << "03/07/2024 11:59 PM";
    }

    void dateFormatterUsesTheValuesOwnZone()
    {
        QFETCH(QString, iso);
        QFETCH(QString, shown);
        QCOMPARE(dateFormatter(*DateTime::parseIso8601(iso)), shown);
    }

    void formatStringToDecimal_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("grouping") << "1234.5"
                                  << "1,234.50";
        QTest::newRow("whole") << "12"
                               << "12.00";
        // Commas in the input are accepted, so text that is already formatted can go through
        // again.
        QTest::newRow("formatted again") << "1,234,567.891"
                                         << "1,234,567.89";
        QTest::newRow("negative") << "-0.5"
                                  << "-0.50";
        QTest::newRow("zero") << "0"
                              << "0.00";
        QTest::newRow("million") << "1000000"
                                 << "1,000,000.00";
        QTest::newRow("comma thousands") << "1,000"
                                         << "1,000.00";
        QTest::newRow("pad") << "2.5"
                             << "2.50";
        QTest::newRow("half up") << "0.125"
                                 << "0.13";
        // As a double, 2.675 is stored slightly below its decimal value and would round to 2.67.
        // Getting 2.68 takes rounding on the digits of the text.
        QTest::newRow("binary trap") << "2.675"
                                     << "2.68";
        QTest::newRow("half away from zero") << "-2.675"
                                             << "-2.68";
        // Rounding adds a digit before the point, so the grouping has to be done after it.
        QTest::newRow("carry") << "999.995"
                               << "1,000.00";
        // A value that rounds to zero loses its sign: no "-0.00".
        QTest::newRow("tiny negative") << "-0.001"
                                       << "0.00";
        QTest::newRow("blanks") << "  42.1 "
                                << "42.10";
        QTest::newRow("exponent") << "1.5e3"
                                  << "1,500.00";
        QTest::newRow("negative exponent") << "125e-3"
                                           << "0.13";
        QTest::newRow("shortest double text") << "0.30000000000000004"
                                              << "0.30";
        // Found by fuzzing: zero with a huge exponent once built a billion zeros.
        QTest::newRow("zero with a huge exponent") << "0E1100000000"
                                                   << "0.00";
        QTest::newRow("tiny with a huge negative exponent") << "5E-9223372036854775807"
                                                            << "0.00";
    }

    void formatStringToDecimal()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        // The :: is needed because the slot has the same name and hides the free function inside
        // the class.
        QCOMPARE(::formatStringToDecimal(text), shown);
    }

    void formatStringToDecimalRejectsNonNumbers()
    {
        // 1e999 is well formed but beyond the largest double, about 1.8e308. In the last text the
        // exponent is the lowest 64-bit value, and the digit after the point would push it one
        // lower, out of range.
        for (const char *bad : {"", " ", "abc", "1.2.3", "12kg", "-", "1e", "1e999", ",", "NaN",
                 "0.5E-9223372036854775808"})
            QVERIFY_THROWS_EXCEPTION(
                NumberFormatError, ::formatStringToDecimal(QString::fromLatin1(bad)));
    }

    void shortestDouble_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 5.0 << "5.0";
        QTest::newRow("half") << 12.5 << "12.5";
        QTest::newRow("float sum") << 0.1 + 0.2 << "0.30000000000000004";
        QTest::newRow("large fixed") << 1e20 << "100000000000000000000.0";
        // From 1e21 up the text changes to exponent form and has no ".0"; 9.99e20 below is still
        // written out. On the small side the change lies between 1e-6 and 1e-7.
        QTest::newRow("exponent up") << 1e21 << "1e+21";
        QTest::newRow("exponent up with digits") << 1.5e22 << "1.5e+22";
        QTest::newRow("small fixed") << 1e-6 << "0.000001";
        QTest::newRow("exponent down") << 1e-7 << "1e-7";
        QTest::newRow("exponent down digits") << 1.25e-8 << "1.25e-8";
        QTest::newRow("negative") << -3.75 << "-3.75";
        QTest::newRow("negative exponent") << -2.5e-9 << "-2.5e-9";
        QTest::newRow("negative whole") << -1e20 << "-100000000000000000000.0";
        QTest::newRow("zero") << 0.0 << "0.0";
        QTest::newRow("max") << std::numeric_limits<double>::max() << "1.7976931348623157e+308";
        // Above 2^53 the exact binary value has more digits than the shortest text.
        QTest::newRow("1e17") << 1e17 << "100000000000000000.0";
        QTest::newRow("6.1189e20") << 6.1189e20 << "611890000000000000000.0";
        // 2^60 is exactly 1152921504606846976, but 16 digits are enough to read it back, so zeros
        // fill the last three places.
        QTest::newRow("2^60") << 1152921504606846976.0 << "1152921504606847000.0";
        // Doubles are 0.25 apart here, so the stored value ends in .75 and one decimal is enough
        // to identify it.
        QTest::newRow("fraction above 1e15") << 1234567890123456.8 << "1234567890123456.8";
        QTest::newRow("negative 9.99e20") << -9.99e20 << "-999000000000000000000.0";
    }

    void shortestDouble()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(formatShortestDouble(value), text);
    }

    void responsiveThresholds()
    {
        QVERIFY(Responsive::isMobile(599.9));
        QVERIFY(!Responsive::isMobile(600));
        QVERIFY(!Responsive::isDesktop(1099.9));
        QVERIFY(Responsive::isDesktop(1100));
        QVERIFY(!Responsive::isMobile(800) && !Responsive::isDesktop(800));
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // Comparisons with NaN are false, so a check written as !(width >= 600) would wrongly call
        // it mobile.
        QVERIFY(!Responsive::isMobile(nan) && !Responsive::isDesktop(nan));
    }

    void inputRules()
    {
        // Pure inputs leave the form pure even when the value, here -1.0, would be refused once
        // dirty.
        QCOMPARE(validateForm(StringInput::pure(), DoubleInput::pure(-1.0)), FormStatus::pure);
        const StringInput untouched = StringInput::pure();
        // One edited input is enough to end the pure state, and the untouched one then makes the
        // form invalid while its own status stays pure.
        QCOMPARE(validateForm(StringInput::dirty("a"), untouched), FormStatus::invalid);
        QCOMPARE(untouched.status(), InputStatus::pure);
        // A blank counts as text and zero as a number; the limit for numbers lies just below, with
        // negatives reported as empty.
        QCOMPARE(validateForm(StringInput::dirty(" "), DoubleInput::dirty(0.0)), FormStatus::valid);
        QCOMPARE(DoubleInput::dirty(-0.5).error(), DoubleInputError::empty);
        QCOMPARE(DoubleInput::dirty(std::nullopt).status(), InputStatus::invalid);
        // NaN < 0 is false, so a test for negatives alone would let it through.
        QCOMPARE(DoubleInput::dirty(std::numeric_limits<double>::quiet_NaN()).isValid(), false);
        QCOMPARE(ListInput::dirty(QList<BoMRowModel> {}).status(), InputStatus::invalid);
        QVERIFY(!isValidated(FormStatus::pure) && !isValidated(FormStatus::invalid));
        // A failed submission still counts as validated, so this is wider than being valid.
        QVERIFY(isValidated(FormStatus::valid) && isValidated(FormStatus::submissionFailure));
    }

    void listInputComparesByIdentity()
    {
        const QList<BoMRowModel> rows {
            BoMRowModel {std::nullopt, std::nullopt, "A", 1, "KG", false}};
        const ListInput first = ListInput::dirty(rows);
        QVERIFY(first == first);
        // Built from the very same rows and still unequal: comparing the contents would break
        // this. String inputs, below, compare by value.
        QVERIFY(first != ListInput::dirty(rows));
        QVERIFY(StringInput::dirty("a") == StringInput::dirty("a"));
        // The same text differs when one input is dirty and the other pure.
        QVERIFY(StringInput::dirty("a") != StringInput::pure("a"));
    }
};

VELMORA_TEST_GUILESS_MAIN(TestFormattersAndInputs)
#include "test_formatters_and_inputs.moc"
