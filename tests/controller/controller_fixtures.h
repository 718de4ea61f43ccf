#pragma once

#include <QDir>
#include <QFile>
#include <QString>

#include "core_home.h"
#include "platform/app_path.h"

// A profile the stand-in core can parse: two proxies on local ports and one selector group.
inline QString controllerProfileYaml(quint16 fastPort, quint16 slowPort)
{
    return QString::fromUtf8(
        "mixed-port: 7892\n"
        "proxies:\n"
        "  - {name: fast-node, type: ss, server: 127.0.0.1, port: %1, cipher: none, password: s3cret}\n"
        "  - {name: slow-node, type: ss, server: 127.0.0.1, port: %2, cipher: none, password: s3cret}\n"
        "proxy-groups:\n"
        "  - {name: Proxy, type: select, proxies: [fast-node, slow-node, DIRECT]}\n"
        "rules:\n"
        "  - MATCH,Proxy\n")
        .arg(fastPort)
        .arg(slowPort);
}

// A home the stand-in core can start in: empty geo files (enough for it) and profile
// `profileId` written from controllerProfileYaml. False when a file cannot be written.
inline bool writeControllerHome(const QString& home, qint64 profileId, quint16 fastPort, quint16 slowPort)
{
    if (!karvo::test::writeCoreGeoFiles(home))
        return false;
    QDir().mkpath(karvo::appPath().profilesPath());
    QDir().mkpath(karvo::appPath().scriptsDirPath());
    QFile profile(karvo::appPath().getProfilePath(profileId));
    return profile.open(QIODevice::WriteOnly) && profile.write(controllerProfileYaml(fastPort, slowPort).toUtf8()) > 0;
}

inline const char* throwingScript = "function main(config) { throw new Error('script broke'); }";
inline const char* loopingScript = "function main(config) { for (;;) {} }";
inline const char* renamingScript = "function main(config) { config['proxy-groups'][0].name = 'Scripted'; config.rules "
                                    "= ['MATCH,Scripted']; return config; }";
