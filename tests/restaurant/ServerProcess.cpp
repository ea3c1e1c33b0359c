#include "ServerProcess.h"

#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

ServerProcess::ServerProcess() = default;

ServerProcess::~ServerProcess() {
    if (m_pid > 0) kill();
}

bool ServerProcess::start(const QStringList& extraArgs) {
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

int ServerProcess::stop() {
    if (m_pid <= 0) return -1;
    ::kill(m_pid, SIGTERM);
    for (int i = 0; i < 300; ++i) {
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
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
