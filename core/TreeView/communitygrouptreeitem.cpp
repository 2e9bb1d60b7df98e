/*
 * Emits a signal only for the header named by the translated notifications title.
 */
#include "communitygrouptreeitem.h"

void CommunityGroupTreeItem::notificationGroupSignal()
{
    if (getName() == tr("Powiadomienia"))
        emit notificationGroupClicked();
}
