/*
 * Makes short-lived test certificates by running the openssl command line tool.
 * makeTestCertificates() first creates the CA, then a server key with its signing request, and
 * last has the CA sign that request. The signing reads the files of both earlier steps, so the
 * chain stops at the first failure.
 */
#include "testcertificates.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QtGlobal>

namespace {

// -nodes leaves the key unencrypted; otherwise openssl would ask for a passphrase.
const QStringList kKey{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};

bool run(const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start("openssl", arguments);
    // A tool that cannot be started fails here too, as does one still running after 30 seconds.
    // The exit code means something only after a normal exit.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        qWarning("openssl failed: %s", process.readAll().constData());
        return false;
    }
    return true;
}

} // namespace

bool makeTestAuthority(const QString &directory, const QString &name, const QString &commonName)
{
    const QDir dir(directory);
    return run(QStringList{"req", "-x509"} + kKey +
               QStringList{"-keyout", dir.filePath(name + ".key"), "-out",
                           dir.filePath(name + ".crt"), "-days", "2", "-subj",
                           "/CN=" + commonName});
}

bool makeTestCertificates(const QString &directory)
{
    const QDir dir(directory);
    const auto file = [&dir](const QString &name) { return dir.filePath(name); };
    QFile extensions(file("server.ext"));
    if (!extensions.open(QIODevice::WriteOnly) ||
        extensions.write("subjectAltName = IP:127.0.0.1, DNS:localhost\n") < 0)
        return false;
    // Closing flushes the file before openssl reads it.
    extensions.close();
    const QStringList &key = kKey;
    return makeTestAuthority(directory, "ca", "Brisolva test CA") &&
           run(QStringList{"req"} + key +
               QStringList{"-keyout", file("server.key"), "-out", file("server.csr"), "-subj",
                           "/CN=127.0.0.1"}) &&
           run({"x509", "-req", "-in", file("server.csr"), "-CA", file("ca.crt"), "-CAkey",
                file("ca.key"), "-set_serial", "1", "-days", "2", "-extfile", file("server.ext"),
                "-out", file("server.crt")});
}
