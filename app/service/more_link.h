#pragma once

// The link document of the "more" page.

#include "service/record_base.h"

namespace karvo {

struct MoreLink
{
    QString text;
    QString icon; // image address
    QString link; // opened on tap; only http and https are opened
    bool needConnected = false;

    KARVO_RECORD_MEMBERS(MoreLink)
};

struct MoreLinkGroup
{
    QString name;
    QList<MoreLink> list;

    KARVO_RECORD_MEMBERS(MoreLinkGroup)
};

struct MoreLinkConfig
{
    QList<MoreLinkGroup> groups;

    KARVO_RECORD_MEMBERS(MoreLinkConfig)
};

size_t qHash(const MoreLink& value, size_t seed = 0);
size_t qHash(const MoreLinkGroup& value, size_t seed = 0);
size_t qHash(const MoreLinkConfig& value, size_t seed = 0);

} // namespace karvo
