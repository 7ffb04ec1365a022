#pragma once

#include <core/s3string.h>

#include <QByteArray>

#include <exception>

// The system's exception type; what() gives the message as UTF-8.
class s3Exception : public std::exception
{
public:
    explicit s3Exception(const s3String& message) : m_message(message.toUtf8()) {}
    const char* what() const noexcept override { return m_message.constData(); }
    s3String message() const { return QString::fromUtf8(m_message); }

private:
    QByteArray m_message;
};
