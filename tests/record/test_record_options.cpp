// qmx-record's lengths of time as --duration, --pre and --post take them: units, fractions, and a
// length of 0 written any way where none is a choice (--pre 0s was refused while --pre 0 was not).
// Then its other arguments and what they lead to at the start: the outputs' forms, names the outputs
// keep for themselves, the broker's password out of sight, names on a fresh install, /dev/null, the
// status line's order and a trigger that never fires.

#include "engineering/ColumnHeading.h"
#include "record/RecordOptions.h"
#include "record/Recording.h"
#include "record/RunStatus.h"
#include "recording/RecordingCsvReader.h"
#include "tests/record/RecorderProgram.h"
#include "tests/support/SimulatedPort.h"

#include <QTemporaryDir>
#include <QtTest>

using std::chrono::milliseconds;

class TestRecordOptions : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { testenv::prepare(); }

    void lengthsOfTime_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("ms");         // -1: refused
        QTest::addColumn<qint64>("msZeroAllowed"); // -1: refused
        QTest::newRow("bare seconds") << "90" << qint64(90000) << qint64(90000);
        QTest::newRow("seconds") << "90s" << qint64(90000) << qint64(90000);
        QTest::newRow("milliseconds") << "250ms" << qint64(250) << qint64(250);
        QTest::newRow("minutes") << "15m" << qint64(900000) << qint64(900000);
        QTest::newRow("hours") << "2h" << qint64(7200000) << qint64(7200000);
        QTest::newRow("fraction") << " 0.5s " << qint64(500) << qint64(500);
        QTest::newRow("0") << "0" << qint64(-1) << qint64(0);
        QTest::newRow("0s") << "0s" << qint64(-1) << qint64(0);
        QTest::newRow("0.0") << "0.0" << qint64(-1) << qint64(0);
        QTest::newRow("0ms") << "0ms" << qint64(-1) << qint64(0);
        QTest::newRow("0h") << "0h" << qint64(-1) << qint64(0);
        QTest::newRow("below a millisecond") << "0.0001s" << qint64(-1) << qint64(0);
        QTest::newRow("minus zero") << "-0" << qint64(-1) << qint64(-1);
        QTest::newRow("negative") << "-1s" << qint64(-1) << qint64(-1);
        QTest::newRow("plus") << "+5s" << qint64(-1) << qint64(-1);
        QTest::newRow("empty") << "" << qint64(-1) << qint64(-1);
        QTest::newRow("unit alone") << "ms" << qint64(-1) << qint64(-1);
        QTest::newRow("unknown unit") << "2d" << qint64(-1) << qint64(-1);
        QTest::newRow("not a number") << "nan" << qint64(-1) << qint64(-1);
        QTest::newRow("endless") << "inf" << qint64(-1) << qint64(-1);
    }
    void lengthsOfTime()
    {
        QFETCH(QString, text);
        QFETCH(qint64, ms);
        QFETCH(qint64, msZeroAllowed);
        const auto expected = [](qint64 v) { return v < 0 ? std::nullopt : std::optional<milliseconds>(v); };
        QCOMPARE(record::parseDuration(text), expected(ms));
        QCOMPARE(record::parseDuration(text, record::ZeroLength::Allowed), expected(msZeroAllowed));
    }

    // The options themselves: --pre and --post take none written any way, --duration never.
    void zeroWhereNoneIsAChoice()
    {
        const QStringList base{"--port", "COM1", "--channel", "600E60", "--out", "x.csv", "--trigger", "600E60>1"};
        for (const char *zero : {"0", "0s", "0.0", "0ms"}) {
            const record::ParseResult parsed =
                record::parseArguments(base + QStringList{"--pre", QLatin1String(zero), "--post", QLatin1String(zero)});
            QVERIFY2(parsed.options, qPrintable(parsed.error));
            QCOMPARE(parsed.options->pre, milliseconds(0));
            QCOMPARE(parsed.options->post, milliseconds(0));
            QCOMPARE(record::parseArguments(base + QStringList{"--duration", QLatin1String(zero)}).error,
                     QStringLiteral("--duration %1: give a length of time such as 90s, 15m or 2h").arg(QLatin1String(zero)));
        }
    }

    // The output's form: its format, standard output, tags; each refusal names its argument.
    void outputOptions_data()
    {
        QTest::addColumn<QStringList>("extra"); // after --port and --channel
        QTest::addColumn<QString>("error");     // empty: taken
        QTest::newRow("influx on standard output")
            << QStringList{"--out", "-", "--format", "influx", "--tag", "site=A 1", "--tag", "cell=x=y"} << QString();
        QTest::newRow("csv on standard output") << QStringList{"--out", "-"} << QString();
        QTest::newRow("unknown format") << QStringList{"--out", "-", "--format", "json"}
                                        << "--format json: give csv or influx";
        QTest::newRow("tag with csv") << QStringList{"--out", "x.csv", "--tag", "a=b"}
                                      << "--tag a=b: only with --format influx or --publish";
        QTest::newRow("tag twice") << QStringList{"--out", "-", "--format", "influx", "--tag", "a=b", "--tag", "a=c"}
                                   << "--tag a=c: the key is given twice";
        QTest::newRow("tag without value") << QStringList{"--out", "-", "--format", "influx", "--tag", "a"}
                                           << "--tag a: give KEY=VALUE, neither empty";
        QTest::newRow("tag port") << QStringList{"--out", "-", "--format", "influx", "--tag", "port=COM2"}
                                  << "--tag port=COM2: port is a tag or column of its own; choose another key";
    }
    void outputOptions()
    {
        QFETCH(QStringList, extra);
        QFETCH(QString, error);
        const record::ParseResult parsed =
            record::parseArguments(QStringList{"--port", "COM1", "--channel", "600E60"} + extra);
        QCOMPARE(parsed.error, error);
        if (!error.isEmpty())
            return;
        QVERIFY(parsed.options->outToStandardOutput());
        if (extra.contains("influx")) {
            QCOMPARE(parsed.options->format, record::OutputFormat::Influx);
            QCOMPARE(parsed.options->tags, (record::InfluxTags{{"site", "A 1"}, {"cell", "x=y"}}));
        }
    }

    // Names the outputs use for themselves, or that a reader of ours would take for another kind
    // of column, are refused at the start as math channels and as tags, with the reason.
    void namesTheOutputsKeep_data()
    {
        QTest::addColumn<QStringList>("extra"); // after --port, --channel and --out -
        QTest::addColumn<QString>("error");     // empty: taken
        const auto math = [](const char *name) {
            return QStringList{"--math", QLatin1String(name) + QStringLiteral("=600E60*2")};
        };
        const auto tag = [](const char *key) {
            return QStringList{"--format", "influx", "--tag", QLatin1String(key) + QStringLiteral("=x")};
        };
        const QString own = QStringLiteral("(time, t_s, event, port, pass, run, values)");
        for (const char *name : {"pass", "time", "event", "t_s", "port", "run", "values"}) {
            QTest::addRow("math %s", name) << math(name)
                                           << QStringLiteral("--math %1=600E60*2: %1 is a name the outputs use for "
                                                             "themselves %2; choose another name")
                                                  .arg(QLatin1String(name), own);
        }
        for (const char *name : {"r.10", "X.07", "Spd.1"}) {
            QTest::addRow("math %s", name) << math(name)
                                           << QStringLiteral("--math %1=600E60*2: %1 reads as a logic channel's bit "
                                                             "(NAME.BB) in a recording; choose another name")
                                                  .arg(QLatin1String(name));
        }
        QTest::newRow("math _x") << math("_x")
                                 << "--math _x=600E60*2: InfluxDB keeps names beginning with _ for itself; choose "
                                    "another name";
        for (const char *name : {"slip", "Time", "passes", "r.100", "X.a", "x_07", "event2"})
            QTest::addRow("math %s", name) << math(name) << QString();
        for (const char *key : {"pass", "event", "run", "time", "port"}) {
            QTest::addRow("tag %s", key) << tag(key)
                                         << QStringLiteral("--tag %1=x: %1 is a tag or column of its own; choose another key")
                                                .arg(QLatin1String(key));
        }
        QTest::newRow("tag _x") << tag("_x")
                                << "--tag _x=x: InfluxDB keeps keys beginning with _ for itself; choose another key";
        QTest::newRow("tag site") << tag("site") << QString();
    }
    void namesTheOutputsKeep()
    {
        QFETCH(QStringList, extra);
        QFETCH(QString, error);
        const record::ParseResult parsed =
            record::parseArguments(QStringList{"--port", "COM1", "--channel", "600E60", "--out", "-"} + extra);
        QCOMPARE(parsed.error, error);
    }

    // The one rule for a logic channel's column, which the writers keep clear of and the Recording
    // window's reader draws as a bit lane: NAME.BB, one or two digits after the last point.
    void logicColumnRule()
    {
        const struct {
            const char *name;
            bool logic;
        } cases[] = {{"InvFlag.07", true}, {"600F00.7", true}, {"r.10", true}, {"a.b.12", true},
                     {"x..1", true},       {"Gain.123", false}, {".07", false}, {"X.", false},
                     {"X.0a", false},      {"slip", false},     {"X.-1", false}};
        for (const auto &c : cases)
            QVERIFY2(columnheading::isLogicColumn(QLatin1String(c.name)) == c.logic, c.name);
    }

    // A fresh install has no sbdata.qmx: the names the shipped lists give are taken, each saying
    // which list gave it; a block's name says that a Data Read is needed. A trial run may write to
    // /dev/null.
    void freshInstall()
    {
        const QString superBlock = testenv::programDir() + QStringLiteral("sbdata.qmx");
        QVERIFY(QFile::remove(superBlock));
        SimulatedPort line;
        QVERIFY(line.start());
        line.simulator().setLiveDemo(false);
        line.simulator().writeWord(0x600FAA, 1500);
        const RecorderRun run = runRecorder({"--port", line.devicePath(), "--channel", "SpdFbk", "--channel",
                                             "AnTermIn", "--channel", "InvFlag:07", "--out", "/dev/null", "--duration",
                                             "1s"});
        const RecorderRun block = runRecorder({"--port", line.devicePath(), "--channel", "SUM1", "--out", "-"});
        const RecorderRun nullAgain = runRecorder({"--port", line.devicePath(), "--channel", "600E60", "--out",
                                                   "/dev/null", "--duration", "1s"});
        testenv::restoreDataFile(QStringLiteral("sbdata.qmx"));

        QVERIFY2(run.exitCode == 0, run.err.constData());
        QVERIFY2(run.err.contains("qmx-record: SpdFbk is 00600FAA, from Varlist2.txt (there is no sbdata.qmx yet)\n"),
                 run.err.constData());
        QVERIFY2(run.err.contains("qmx-record: AnTermIn is 00600F92, from Varlist.txt (there is no sbdata.qmx yet)\n"),
                 run.err.constData());
        QVERIFY2(run.err.contains("qmx-record: InvFlag is 00600F00, from Varlist2.txt"), run.err.constData());
        QVERIFY2(run.out.contains(" rows in "), run.out.constData());
        QCOMPARE(block.exitCode, 2);
        QVERIFY2(block.err.startsWith("qmx-record: --channel SUM1: not in the variable list")
                     && block.err.endsWith("; without sbdata.qmx only Varlist.txt, Varlist2.txt and the DIO and M words "
                                           "give names: a block's name needs a Data Read (--data-read)\n"),
                 block.err.constData());
        QVERIFY2(nullAgain.exitCode == 0, nullAgain.err.constData());
        QVERIFY(QFileInfo(QStringLiteral("/dev/null")).exists());
    }

    // The status line gives the state first (the line, the trigger, each broker) and the plan
    // last, so that a terminal's width cuts the plan, never the state; while a trigger waits,
    // nothing goes to a broker, and the line says so.
    void statusLineStateFirst()
    {
        record::RunRecording::Figures figures;
        figures.rows = 0;
        figures.planText = QStringLiteral("plan: 2 word reads, 52 bytes/pass, limit 18.5 passes/s");
        record::MqttPublisher::Figures broker;
        broker.problem = QStringLiteral("Connection refused");
        const record::TriggerCapture::Progress armed{record::TriggerCapture::State::Armed, 1, 2};
        const QString state = record::runStateText(armed, {broker});
        QCOMPARE(state, QStringLiteral("armed for event 1 of 2, nothing published until it comes  "
                                       "mqtt away (Connection refused), queued 0, dropped 0"));
        const QString line = record::statusLine(figures, std::chrono::seconds(3), QStringLiteral("COM1 (/dev/ttyS0)"), state);
        QVERIFY2(line.startsWith(QStringLiteral("COM1 (/dev/ttyS0)  ") + state + QStringLiteral("  rows 0")), qPrintable(line));
        QVERIFY2(line.endsWith(figures.planText), qPrintable(line));
        // Capturing, or without a trigger, the broker's part alone; without either, nothing.
        const record::TriggerCapture::Progress capturing{record::TriggerCapture::State::Capturing, 1, 2};
        QCOMPARE(record::runStateText(capturing, {}), QStringLiteral("capturing event 1 of 2"));
        QCOMPARE(record::runStateText(std::nullopt, {broker}),
                 QStringLiteral("mqtt away (Connection refused), queued 0, dropped 0"));
        QCOMPARE(record::runStateText(armed, {}), QStringLiteral("armed for event 1 of 2"));
        QVERIFY(record::runStateText(std::nullopt, {}).isEmpty());
    }

    // A trigger that never fires: the run says that no event came and ends with a code of its own;
    // stopped by a signal it says so too, and ends as a stop does.
    void triggerThatNeverFires()
    {
        SimulatedPort line;
        QVERIFY(line.start());
        line.simulator().setLiveDemo(false);
        line.simulator().writeWord(0x600E60, 5);
        QTemporaryDir folder;
        const RecorderRun run = runRecorder({"--port", line.devicePath(), "--channel", "600E60", "--out",
                                             folder.filePath("events.csv"), "--trigger", "600E60>100", "--duration", "1s"});
        QCOMPARE(run.exitCode, 4);
        QVERIFY2(run.err.contains("qmx-record: --trigger 600E60>100: no event came in 0:00:01 (exit 4)\n"),
                 run.err.constData());
    }

    // The broker's password can stay out of the process list: from a file or the environment, for
    // the targets whose URL names a user and no password. No message ever shows a password.
    void passwordKeptOutOfSight()
    {
        const QStringList base{"--port", "COM1", "--channel", "600E60"};
        for (const char *url : {"mqtt//op:s3cret@broker/t", "mqtt://op:s3cret@broker/plant/+", "mqtt://op:s3cret@/t",
                                "http://op:s3/cret@broker/t"}) {
            const QString error = record::parseArguments(base + QStringList{"--publish", QLatin1String(url)}).error;
            QVERIFY2(!error.isEmpty() && !error.contains("s3cret") && !error.contains("cret") && error.contains("op:***@"),
                     qPrintable(error));
        }
        const QString twice =
            record::parseArguments(base + QStringList{"--publish", "mqtt://op:s3cret@b/t", "--publish", "mqtt://op:s3cret@b/t"})
                .error;
        QVERIFY2(twice.startsWith("--publish ") && !twice.contains("s3cret"), qPrintable(twice));

        QTemporaryDir folder;
        const QString file = folder.filePath("broker.pw");
        QFile pw(file);
        QVERIFY(pw.open(QIODevice::WriteOnly));
        pw.write("fr0m file\r\n");
        pw.close();
        const auto passwordOf = [&](const QStringList &extra) {
            const record::ParseResult parsed = record::parseArguments(base + extra);
            return parsed.options ? parsed.options->publish.front().password : QStringLiteral("error: ") + parsed.error;
        };
        QCOMPARE(passwordOf({"--publish", "mqtt://op@b/t", "--password-file", file}), QStringLiteral("fr0m file"));
        qputenv("QMX_MQTT_PASSWORD", "fr0m env");
        QCOMPARE(passwordOf({"--publish", "mqtt://op@b/t"}), QStringLiteral("fr0m env"));
        QCOMPARE(passwordOf({"--publish", "mqtt://op@b/t", "--password-file", file}), QStringLiteral("fr0m file"));
        QCOMPARE(passwordOf({"--publish", "mqtt://op:url@b/t", "--password-file", file}), QStringLiteral("url"));
        QCOMPARE(passwordOf({"--publish", "mqtt://b/t"}), QString()); // no user: no password
        qunsetenv("QMX_MQTT_PASSWORD");
        QCOMPARE(passwordOf({"--publish", "mqtt://op@b/t", "--password-file", folder.path()}),
                 QStringLiteral("error: --password-file %1: a folder, not a regular file").arg(folder.path()));
        QCOMPARE(passwordOf({"--out", "x.csv", "--password-file", file}),
                 QStringLiteral("error: --password-file: only with --publish"));
    }

    // A service's argument file: words as a shell splits them, comments left out, in the place of
    // --config among the other arguments; a file that names another --config is refused.
    void argumentFile()
    {
        QTemporaryDir folder;
        const QString conf = folder.filePath("line1.conf");
        QFile file(conf);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("# drive 7\n--port /dev/ttyUSB0\n  --channel 600E60 --channel 600F00:07\n\n"
                   "--out -  --format influx --tag \"site=Plant 1\"\n   # --tag line=x\n");
        file.close();
        record::ParseResult parsed = record::parseArguments({"--config", conf, "--quiet"});
        QVERIFY2(parsed.options, qPrintable(parsed.error));
        QCOMPARE(parsed.options->port, QStringLiteral("/dev/ttyUSB0"));
        QCOMPARE(parsed.options->channels, (QStringList{"600E60", "600F00:07"}));
        QCOMPARE(parsed.options->tags, (record::InfluxTags{{"site", "Plant 1"}}));
        QVERIFY(parsed.options->quiet);

        QVERIFY(file.open(QIODevice::Append));
        file.write("--config other.conf\n");
        file.close();
        parsed = record::parseArguments({"--config", conf});
        QCOMPARE(parsed.error, QStringLiteral("--config %1: an argument file names no other --config").arg(conf));
        QCOMPARE(record::parseArguments({"--config", folder.path()}).error,
                 QStringLiteral("--config %1: a folder, not a regular file").arg(folder.path()));
        QVERIFY(record::parseArguments({"--config", folder.filePath("none.conf")}).error.startsWith("--config "));
    }

    // --rotate's boundaries of time and of size, and --keep beside it.
    void rotation()
    {
        const auto every = [](const char *text) { return record::parseRotation(QLatin1String(text)).value_or(record::Rotation{}).every; };
        const auto bytes = [](const char *text) { return record::parseRotation(QLatin1String(text)).value_or(record::Rotation{}).bytes; };
        QCOMPARE(every("1h"), std::optional<milliseconds>(3600000));
        QCOMPARE(every("15m"), std::optional<milliseconds>(900000));
        QCOMPARE(bytes("100MB"), std::optional<std::uint64_t>(100000000));
        QCOMPARE(bytes("512KiB"), std::optional<std::uint64_t>(524288));
        QCOMPARE(bytes("1kB"), std::optional<std::uint64_t>(1000));
        for (const char *refused : {"999B", "0MB", "500ms", "1TB", "MB", "-1h", "10 MB"})
            QVERIFY2(!record::parseRotation(QLatin1String(refused)), refused);
        const QStringList base{"--port", "COM1", "--channel", "600E60"};
        const record::ParseResult parsed = record::parseArguments(base + QStringList{"--out", "run.csv", "--keep", "5", "--rotate", "1h"});
        QVERIFY2(parsed.options, qPrintable(parsed.error));
        QCOMPARE(parsed.options->rotation.keep, 5);
        QCOMPARE(record::parseArguments(base + QStringList{"--out", "run.csv", "--keep", "5"}).error,
                 QStringLiteral("--keep: only with --rotate"));
        QCOMPARE(record::parseArguments(base + QStringList{"--out", "-", "--rotate", "1h"}).error,
                 QStringLiteral("--rotate: give --out FILE, the name the files are named from"));
    }

    // --publish and what goes with it; a broker alone is output enough.
    void publishOptions_data()
    {
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<QString>("error");
        QTest::newRow("broker, no file") << QStringList{"--publish", "mqtt://op:s%40cret@broker.plant:1884/plant/d7"}
                                         << QString();
        QTest::newRow("no scheme") << QStringList{"--publish", "broker/plant"}
                                   << "--publish broker/plant: give mqtt://[user[:password]@]host[:port]/topic";
        QTest::newRow("no topic") << QStringList{"--publish", "mqtt://broker"}
                                  << "--publish mqtt://broker: give one topic to publish on, without + or # and without ? or #";
        QTest::newRow("wildcard") << QStringList{"--publish", "mqtt://broker/plant/+"}
                                  << "--publish mqtt://broker/plant/+: give one topic to publish on, without + or # and without ? or #";
        QTest::newRow("payload alone") << QStringList{"--out", "x.csv", "--payload", "json"} << "--payload: only with --publish";
        QTest::newRow("bad payload") << QStringList{"--publish", "mqtt://b/t", "--payload", "xml"}
                                     << "--payload xml: give influx or json";
        QTest::newRow("spool in passes") << QStringList{"--publish", "mqtt://b/t", "--spool-max", "500"} << QString();
        QTest::newRow("spool in time") << QStringList{"--publish", "mqtt://b/t", "--spool-max", "2h"} << QString();
        QTest::newRow("spool of none") << QStringList{"--publish", "mqtt://b/t", "--spool-max", "0"}
                                       << "--spool-max 0: give a number of passes (1 or more) or a length of time such as 1h";
        QTest::newRow("cert without key") << QStringList{"--publish", "mqtt://b/t", "--cert", QMX_SOURCE_DIR "/README.md"}
                                          << "--cert and --key: give both or neither";
        QTest::newRow("CA file missing") << QStringList{"--publish", "mqtt://b/t", "--cafile", "/nonexistent/ca.pem"}
                                         << "--cafile /nonexistent/ca.pem: the file cannot be read";
        QTest::newRow("CA file a folder") << QStringList{"--publish", "mqtt://b/t", "--cafile", "/tmp"}
                                          << "--cafile /tmp: a folder, not a regular file";
    }
    void publishOptions()
    {
        QFETCH(QStringList, extra);
        QFETCH(QString, error);
        const record::ParseResult parsed =
            record::parseArguments(QStringList{"--port", "COM1", "--channel", "600E60"} + extra);
        QCOMPARE(parsed.error, error);
        if (!error.isEmpty())
            return;
        const record::MqttTarget &target = parsed.options->publish.front();
        if (extra.contains("--spool-max")) {
            // A length of time holds the passes of the run's pace: at 10 passes a second, 2 h is 72,000.
            QCOMPARE(parsed.options->spoolMax(0.1), extra.contains("2h") ? 72000u : 500u);
            return;
        }
        QCOMPARE(parsed.options->spoolMax(0.1), 36000u); // an hour by default
        QCOMPARE(target.host, QStringLiteral("broker.plant"));
        QCOMPARE(target.port, 1884);
        QCOMPARE(target.user, QStringLiteral("op"));
        QCOMPARE(target.password, QStringLiteral("s@cret"));
        QCOMPARE(target.topic, QStringLiteral("plant/d7"));
        QCOMPARE(target.shownUrl(), QStringLiteral("mqtt://broker.plant:1884/plant/d7"));
    }
};

QTEST_GUILESS_MAIN(TestRecordOptions)
#include "test_record_options.moc"
