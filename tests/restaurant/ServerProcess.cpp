#include "ServerProcess.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

ServerProcess::ServerProcess() = default;

ServerProcess::~ServerProcess() {
    if (m_pid > 0) kill();
}

bool ServerProcess::start(const QStringList& extraArgs) {
    if (!m_freshSeed && !extraArgs.contains(QStringLiteral("--no-demo")) && !QFile::exists(dbPath())) {
        const QString demo = demoTemplate();
        if (demo.isEmpty() || !QFile::copy(demo, dbPath()))
            std::fprintf(stderr, "ServerProcess: no copy of the demo restaurant, the server seeds it\n");
    }
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return false;
    QList<QByteArray> args = {RESTAURANT_SERVER_BIN, "--listen", "127.0.0.1:0", "--db", dbPath().toLocal8Bit()};
    for (const QString& a : extraArgs) args << a.toLocal8Bit();
    std::vector<char*> argv;
    for (QByteArray& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    const QByteArray logPath = (m_dir.path() + QStringLiteral("/server.log")).toLocal8Bit();
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, logPath.constData(), O_WRONLY | O_CREAT | O_APPEND,
                                     0644);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (rc != 0) {
        ::close(out[0]);
        return false;
    }
    m_pid = pid;

    // The first line names the port it listens on.
    QByteArray line;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!line.contains('\n') && std::chrono::steady_clock::now() < end) {
        pollfd p{out[0], POLLIN, 0};
        if (::poll(&p, 1, 500) != 1) continue;
        char buf[512];
        const ssize_t n = ::read(out[0], buf, sizeof buf);
        if (n <= 0) break;
        line.append(buf, n);
    }
    ::close(out[0]);
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("listening on 127\\.0\\.0\\.1:(\\d+)")).match(QString::fromUtf8(line));
    if (!m.hasMatch()) {
        kill();
        return false;
    }
    m_port = m.captured(1).toInt();
    return true;
}

QString ServerProcess::demoTemplate() {
    // Keyed by the binary and the day: the demo's reservations are for today
    // and tomorrow.
    struct stat bin {};
    if (::stat(RESTAURANT_SERVER_BIN, &bin) != 0) return QString();
    // In the temporary folder, a folder for each build tree (its binary's
    // folder): builds side by side keep their templates apart.
    const QByteArray binFolder = QFileInfo(QStringLiteral(RESTAURANT_SERVER_BIN)).absolutePath().toUtf8();
    const QString dir =
        QDir::tempPath() + QStringLiteral("/orvex-demo-template-") +
        QString::fromLatin1(QCryptographicHash::hash(binFolder, QCryptographicHash::Sha256).toHex().left(16));
    const QString path = QStringLiteral("%1/restaurant-%2-%3-%4.%5-%6.db")
                             .arg(dir)
                             .arg(bin.st_ino)
                             .arg(bin.st_size)
                             .arg(bin.st_mtim.tv_sec)
                             .arg(bin.st_mtim.tv_nsec)
                             .arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
    if (QFile::exists(path)) return path;

    // Parallel test processes wait for the one that makes it. A folder of
    // another user's is not trusted: the server then seeds the database.
    if (!QDir().mkpath(dir) || QFileInfo(dir).ownerId() != ::getuid()) return QString();
    QLockFile lock(dir + QStringLiteral("/make.lock"));
    lock.setStaleLockTime(0); // a holder that died is found by its process id
    if (!lock.tryLock(std::chrono::minutes(10))) return QString();
    if (QFile::exists(path)) return path;

    // The server seeds it as on any first start and stops cleanly, which
    // checkpoints its log into the file: the file alone is the whole database.
    ServerProcess maker;
    maker.setFreshSeed(true);
    const bool made = maker.start() && maker.stop() == 0 &&
                      maker.log().contains(QStringLiteral(" with the demo restaurant")) &&
                      QFileInfo(maker.dbPath() + QStringLiteral("-wal")).size() == 0;
    if (!made) {
        std::fprintf(stderr, "ServerProcess: the demo restaurant's template failed:\n%s\n",
                     qPrintable(maker.log()));
        return QString();
    }
    for (const QString& old : QDir(dir).entryList({QStringLiteral("restaurant-*.db")}, QDir::Files))
        QFile::remove(dir + u'/' + old);
    const QString part = path + QStringLiteral(".part");
    QFile::remove(part);
    if (!QFile::copy(maker.dbPath(), part) ||
        std::rename(QFile::encodeName(part).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(part);
        return QString();
    }
    return path;
}

int ServerProcess::stop() {
    if (m_pid <= 0) return -1;
    ::kill(m_pid, SIGTERM);
    // It usually ends within some 20 ms; up to 30 s.
    for (int i = 0; i < 3000; ++i) {
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill();
    return -1;
}

void ServerProcess::kill() {
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGKILL);
    int status = 0;
    ::waitpid(m_pid, &status, 0);
    m_pid = -1;
}

QString ServerProcess::log() const {
    QFile f(m_dir.path() + QStringLiteral("/server.log"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

double ServerProcess::cpuSeconds() const {
    QFile f(QStringLiteral("/proc/%1/stat").arg(m_pid));
    if (m_pid <= 0 || !f.open(QIODevice::ReadOnly)) return -1;
    // Fields after the command's closing parenthesis; utime and stime are the 14th and 15th.
    const QByteArray stat = f.readAll();
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13) return -1;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}
