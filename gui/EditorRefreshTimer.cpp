#include "EditorRefreshTimer.h"

EditorRefreshTimer::~EditorRefreshTimer()
{
    stopTimer();
}

void EditorRefreshTimer::add (Client& client)
{
    clients.addIfNotAlreadyThere (&client);
    stayQuick();
}

void EditorRefreshTimer::remove (Client& client)
{
    clients.removeFirstMatchingValue (&client);

    if (clients.isEmpty())
        stopTimer();
}

void EditorRefreshTimer::stayQuick()
{
    quietMs = 0;

    if (getTimerInterval() != quickMs)
        startTimer (quickMs);
}

void EditorRefreshTimer::timerCallback()
{
    bool changed = false;

    // A client may go away during a tick (a panel it updates deletes it):
    // walk by index and re-check the bounds.
    for (int i = 0; i < clients.size(); ++i)
        if (auto* client = clients[i])
            changed = client->refreshTick() || changed;

    if (changed)
    {
        stayQuick();
        return;
    }

    quietMs += getTimerInterval();

    if (quietMs >= quickHoldMs && getTimerInterval() != idleMs)
        startTimer (idleMs);
}
