#pragma once

// A partner of a DDE service as a bare local socket that writes the frames
// itself, as a hostile program of the same user does: the test chooses every
// byte. It waits for the service with the test's own events running, since the
// service may live in the test's process.
#include <platform/ddeml.h>
#include <platform/ddewire.h>
#include <platform/localpeer.h>

#include "../support/testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

class DdeWirePeer
{
public:
    // Connects to the listening socket at `path`; connected() tells whether it could.
    explicit DdeWirePeer(const QString& path)
    {
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        std::memcpy(address.sun_path, name.constData(), size_t(std::min<int>(name.size(), sizeof(address.sun_path) - 1)));
        if (m_fd >= 0 && ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
        // The service takes the peer up before the next one comes.
        QCoreApplication::processEvents();
    }
    ~DdeWirePeer() { close(); }
    DdeWirePeer(const DdeWirePeer&) = delete;
    DdeWirePeer& operator=(const DdeWirePeer&) = delete;

    bool connected() const { return m_fd >= 0; }
    void close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    bool send(const QByteArray& bytes) const
    {
        return m_fd >= 0 && ::send(m_fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size();
    }
    // Whether the service has closed the connection (a read gives its end).
    bool closedByServer() const
    {
        char byte = 0;
        const ssize_t n = ::recv(m_fd, &byte, 1, MSG_DONTWAIT | MSG_PEEK);
        return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
    }
    // The next frame the service sends; false when it closes first or sends
    // nothing within the time.
    bool readFrame(ddewire::Frame* frame, int timeoutMs = 10000)
    {
        bool got = false;
        bool closed = false;
        waitFor(
            [&] {
                if (got || closed)
                    return true;
                char buffer[4096];
                const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT);
                if (n > 0)
                    m_reader.append(QByteArray(buffer, int(n)));
                got = m_reader.next(frame) == ddewire::Reader::Status::Frame;
                closed = n == 0 && !got;
                return got || closed;
            },
            timeoutMs);
        return got;
    }
    // Opens a conversation on the topic; whether the service accepted it (its
    // answer in `answer`).
    bool open(const QString& topic, quint32 flags = 0, ddewire::Frame* answer = nullptr)
    {
        ddewire::Frame frame;
        const bool accepted = send(connectFrame(topic, flags)) && readFrame(&frame) && frame.kind == ddewire::Kind::Accept;
        if (answer)
            *answer = frame;
        return accepted;
    }
    // Sends one transaction and reads its result; false when none came.
    bool transact(quint32 type, const QString& item, quint32 format, const QByteArray* data, ddewire::Frame* result)
    {
        ddewire::Frame frame;
        frame.kind = ddewire::Kind::Transaction;
        frame.id = ++m_lastId;
        frame.type = type;
        frame.format = format;
        frame.item = item;
        frame.hasData = data != nullptr;
        if (data)
            frame.data = *data;
        return send(ddewire::encode(frame)) && readFrame(result) && result->kind == ddewire::Kind::Result && result->id == frame.id;
    }

    static QByteArray connectFrame(const QString& topic, quint32 flags = 0)
    {
        ddewire::Frame hello;
        hello.kind = ddewire::Kind::Connect;
        hello.topic = topic;
        hello.codePage = CP_WINUNICODE;
        hello.flags = flags;
        return ddewire::encode(hello);
    }
    // A text as CF_UNICODETEXT data, with its terminating NUL.
    static QByteArray unicodeText(const QString& text)
    {
        return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2) + QByteArray(2, '\0');
    }
    // The listening socket of a service that one program registered in this
    // process's runtime folder; empty when there is none.
    static QString socketOf(const QString& service)
    {
        const QDir folder(winvyx::privateRuntimeFolder(QStringLiteral("dde")));
        const QStringList sockets = folder.entryList({service.toCaseFolded() + QStringLiteral(".*")}, QDir::System);
        return sockets.size() == 1 ? folder.filePath(sockets.first()) : QString();
    }

private:
    int m_fd = -1;
    quint32 m_lastId = 0;
    ddewire::Reader m_reader;
};
