#include "providers/holder.h"

namespace karvo {

HolderBase::HolderBase(HolderLifetime lifetime, QObject* parent)
    : QObject(parent)
    , _lifetime(lifetime)
{ }

bool HolderBase::isWatched() const
{
    return isSignalConnected(QMetaMethod::fromSignal(&HolderBase::changed));
}

void HolderBase::connectNotify(const QMetaMethod& signal)
{
    if (signal == QMetaMethod::fromSignal(&HolderBase::changed))
        _hadWatchers = true;
}

void HolderBase::settleLifetime() const
{
    if (_lifetime != HolderLifetime::autoDispose || !_hadWatchers || isWatched())
        return;
    _hadWatchers = false;
    const_cast<HolderBase*>(this)->dispose();
}

} // namespace karvo

#include "moc_holder.cpp"
