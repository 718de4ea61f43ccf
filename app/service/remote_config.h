#pragma once

// The remote configuration document the service publishes for the client: its API hosts,
// support links, feature switches, update source, carousel and link page.

#include <QStringList>

#include "service/record_base.h"

namespace karvo {

struct Carousel
{
    QString carouselimages; // image address
    QString carouseladdress; // opened on tap; empty when it is not an http(s) address

    KARVO_RECORD_MEMBERS(Carousel)
};

struct RemoteConfig
{
    QString authentication;
    QString hostSource; // the official website; empty when not an http(s) address
    QString customer; // the user group's address; empty when not an http(s) address
    QString crisp; // the chat setting: "chatwoot://", "salesmartly://" or a Crisp site id
    QString inviteLink;
    QString updateUrl; // an address, or a DNS name whose TXT record holds the manifest
    qint64 notice = 0;
    qint64 exchange = 0;
    qint64 trafficDetails = 0;
    qint64 onlineTicket = 0;
    qint64 knowledgeCenter = 1;
    QStringList hosts;
    QList<Carousel> carousel;
    QStringList campusHosts;
    QString more;

    KARVO_RECORD_MEMBERS(RemoteConfig)
};

size_t qHash(const Carousel& value, size_t seed = 0);
size_t qHash(const RemoteConfig& value, size_t seed = 0);

// True for an http or https address: the only links taken from outside that are opened.
bool isWebLink(const QString& link);

} // namespace karvo
