#pragma once

// Certificates made for one test run with openssl in a temporary folder: a
// certificate authority of the test's own, server certificates it signs,
// and self-signed ones it does not.
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class TestCertificates
{
public:
    // The folder's file of that name ("ca.pem", "<name>.pem", "<name>.key").
    QString file(const QString& name) const { return m_dir.filePath(name); }

    // The authority "ca.pem" with its key; empty when it went well, else openssl's complaint.
    QString makeAuthority()
    {
        return run(QStringList{"req", "-x509"} + keyArgs("ca") + QStringList{"-out", "ca.pem", "-days", "2", "-subj", "/CN=winvyx test CA"});
    }

    // "<name>.pem" and "<name>.key" for the host, signed by the authority.
    QString makeSigned(const QString& name, const QString& host)
    {
        QFile ext(file(name + ".cnf"));
        if (!ext.open(QIODevice::WriteOnly))
            return QStringLiteral("cannot write ") + ext.fileName();
        ext.write(QStringLiteral("[san]\nsubjectAltName=DNS:%1\n").arg(host).toUtf8());
        ext.close();
        QString error = run(QStringList{"req"} + keyArgs(name) + QStringList{"-out", name + ".csr", "-subj", "/O=winvyx test/CN=" + host});
        if (error.isEmpty())
            error = run({"x509", "-req", "-in", name + ".csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
                         "-out", name + ".pem", "-days", "2", "-extfile", name + ".cnf", "-extensions", "san"});
        return error;
    }

    // "<name>.pem" and "<name>.key" for the host, signed by the authority, valid
    // only on the first day of 2020.
    QString makeExpired(const QString& name, const QString& host)
    {
        QFile config(file(name + ".ca.cnf"));
        if (!config.open(QIODevice::WriteOnly))
            return QStringLiteral("cannot write ") + config.fileName();
        config.write(QStringLiteral("[ca]\ndefault_ca=old\n[old]\ndatabase=%1.index\nnew_certs_dir=.\nserial=%1.serial\n"
                                    "default_md=sha256\npolicy=any\nx509_extensions=san\nunique_subject=no\n"
                                    "[any]\ncommonName=supplied\n[san]\nsubjectAltName=DNS:%2\n")
                         .arg(name, host)
                         .toUtf8());
        config.close();
        QFile index(file(name + ".index"));
        QFile serial(file(name + ".serial"));
        if (!index.open(QIODevice::WriteOnly) || !serial.open(QIODevice::WriteOnly) || serial.write("01\n") != 3)
            return QStringLiteral("cannot write the authority's records");
        index.close();
        serial.close();
        QString error = run(QStringList{"req"} + keyArgs(name) + QStringList{"-out", name + ".csr", "-subj", "/CN=" + host});
        if (error.isEmpty())
            error = run({"ca", "-batch", "-config", name + ".ca.cnf", "-cert", "ca.pem", "-keyfile", "ca.key", "-in",
                         name + ".csr", "-out", name + ".pem", "-notext", "-startdate", "20200101000000Z", "-enddate",
                         "20200102000000Z"});
        return error;
    }

    // "<name>.pem" and "<name>.key" for the host, signed by no authority.
    QString makeSelfSigned(const QString& name, const QString& host)
    {
        return run(QStringList{"req", "-x509"} + keyArgs(name) + QStringList{"-out", name + ".pem", "-days", "2", "-subj", "/CN=" + host, "-addext", "subjectAltName=DNS:" + host});
    }

private:
    static QStringList keyArgs(const QString& name)
    {
        return {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", name + ".key"};
    }
    QString run(const QStringList& args)
    {
        QProcess openssl;
        openssl.setWorkingDirectory(m_dir.path());
        openssl.start(QStringLiteral("openssl"), args);
        if (!openssl.waitForFinished(30000) || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0)
            return QStringLiteral("openssl %1: %2").arg(args.join(' '), QString::fromLocal8Bit(openssl.readAllStandardError()));
        return QString();
    }

    QTemporaryDir m_dir;
};
