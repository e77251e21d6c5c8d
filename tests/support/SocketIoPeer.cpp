/*
 * Runs a Node server as a child process and turns its standard output, one JSON object a line,
 * into stored events and reported() signals. start() launches it and spins a local event loop
 * until a "listening" report brings the port; readOutput() feeds both that wait and events().
 * stop() also serves the destructor and a failed start. The port and the stored events outlive a
 * stop.
 */
#include "SocketIoPeer.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTimer>

namespace {

QString peerFolder()
{
    const QString source = qEnvironmentVariable("TRADVALE_SOURCE_DIR");
    return QDir(source).filePath(QStringLiteral("tests/peers/socketio"));
}

} // namespace

SocketIoPeer::SocketIoPeer(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
{
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &SocketIoPeer::readOutput);
}

SocketIoPeer::~SocketIoPeer()
{
    stop();
}

bool SocketIoPeer::start(int timeoutMs)
{
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    const QString folder = peerFolder();
    if (node.isEmpty()) {
        m_error = QStringLiteral("node is not installed");
        return false;
    }
    // Checked beforehand so that the error names the remedy.
    if (!QFileInfo::exists(QDir(folder).filePath(QStringLiteral("node_modules/socket.io")))) {
        m_error = QStringLiteral("socket.io is not installed in %1: run scripts/setup").arg(folder);
        return false;
    }

    QStringList arguments{QStringLiteral("server.js"), QStringLiteral("--port"), QString::number(m_port)};
    for (const QString &token : std::as_const(m_options.acceptedTokens))
        arguments << QStringLiteral("--accept") << token;
    // Passed only when set; otherwise the server keeps its own value.
    if (m_options.pingIntervalMs)
        arguments << QStringLiteral("--ping-interval") << QString::number(*m_options.pingIntervalMs);
    if (m_options.pingTimeoutMs)
        arguments << QStringLiteral("--ping-timeout") << QString::number(*m_options.pingTimeoutMs);

    // Half a line left by an earlier run would spoil the first report of this one.
    m_pending.clear();
    m_process.setWorkingDirectory(folder);
    // Keeps error text out of the JSON lines and lets a failed start quote it.
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start(node, arguments);

    // The wait ends on the listening report, the process finishing, a process error or the
    // timeout; listening tells the first from the rest.
    QEventLoop loop;
    bool listening = false;
    const auto onReport = connect(this, &SocketIoPeer::reported, &loop, [&](const QJsonObject &event) {
        if (event.value(QLatin1String("event")) == QLatin1String("listening")) {
            m_port = quint16(event.value(QLatin1String("port")).toInt());
            listening = true;
            loop.quit();
        }
    });
    connect(&m_process, &QProcess::finished, &loop, &QEventLoop::quit);
    connect(&m_process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    // A start that failed at once has already sent its signal, before the loop was connected, and
    // waiting would use up the whole timeout.
    if (m_process.state() != QProcess::NotRunning)
        loop.exec();
    disconnect(onReport);

    if (!listening) {
        m_error = QStringLiteral("the socket.io server did not start: %1 %2")
                      .arg(m_process.errorString(), QString::fromUtf8(m_process.readAllStandardError()));
        stop();
        return false;
    }
    return true;
}

void SocketIoPeer::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    // Asks first, then kills after five seconds.
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    // Collects what is still unread, so events() includes the server's last reports.
    readOutput();
}

bool SocketIoPeer::isRunning() const
{
    return m_process.state() == QProcess::Running;
}

QUrl SocketIoPeer::url() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port));
}

QList<QJsonObject> SocketIoPeer::events(const QString &type) const
{
    if (type.isEmpty())
        return m_events;
    QList<QJsonObject> matching;
    for (const QJsonObject &event : m_events) {
        if (event.value(QLatin1String("event")) == type)
            matching << event;
    }
    return matching;
}

void SocketIoPeer::readOutput()
{
    m_pending += m_process.readAllStandardOutput();
    // A read can stop in the middle of a line: the piece {"event":"jo stays in m_pending until
    // in"} and its line feed arrive.
    for (qsizetype end = m_pending.indexOf('\n'); end >= 0; end = m_pending.indexOf('\n')) {
        const QByteArray line = m_pending.left(end);
        m_pending.remove(0, end + 1);
        const QJsonObject event = QJsonDocument::fromJson(line).object();
        // Lines that are not JSON objects parse to an empty one and are dropped.
        if (event.isEmpty())
            continue;
        // Stored before the signal, so a slot that calls events() already finds it.
        m_events << event;
        emit reported(event);
    }
}
