#pragma once

#include <QString>

// A test CA and a server certificate for 127.0.0.1 signed by it, made with the openssl tool in
// directory: ca.crt, ca.key, server.crt, server.key. False, with a warning, when one fails.
bool makeTestCertificates(const QString &directory);
// Another CA in directory, as name.crt and name.key.
bool makeTestAuthority(const QString &directory, const QString &name, const QString &commonName);
