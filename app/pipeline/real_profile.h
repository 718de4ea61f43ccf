#pragma once

// The final configuration the core runs with: the profile as the core parsed it, with the
// user's patch, the DNS switches, the added rules and our own provider file locations laid
// over it. Keys the profile has keep their place, new keys follow in a fixed order, and
// "rules" always comes last.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include "common/json.h"
#include "models/view_state.h"

namespace karvo {

struct RealProfile
{
    json::Json config;
    // One line per provider path that pointed outside the home directory and was dropped.
    QStringList rejectedPaths;
};

// Builds the final configuration from its own copy of the input. Throws when a section that
// must be a map is not one, a provider URL is not a text, "rules" is not a list of texts
// where it is read, or a rule line cannot be parsed.
RealProfile makeRealProfile(MakeRealProfileState state);

// The same in a background job; the rejected provider paths are logged on return.
QCoro::Task<json::Json> makeRealProfileTask(MakeRealProfileState state);

// The content of "config.yaml" for a final configuration: its YAML text, scrambled.
QByteArray configFileBytes(const json::Json& config);

// Builds the final configuration and turns it into the content of "config.yaml" in one
// background job, so the large tree is neither copied nor converted on the way. The rejected
// provider paths are logged on return.
QCoro::Task<QByteArray> makeConfigFileTask(MakeRealProfileState state);

// Cuts at every run of commas, blanks and semicolons; empty pieces are dropped.
QStringList splitByMultipleSeparators(const QString& text);

} // namespace karvo
