/*
 * Holds one feed entry and draws its row. toXML makes the excerpt from the raw body once, and
 * after that getBody escapes the body's line breaks in place on its first call. setBody clears
 * both flags, so the next draw takes a fresh excerpt from the new raw body.
 */
#include "rssitem.h"

#include <baseutils.h>

#include "Plugin/feedplugin.h"
#include "TreeView/entrytext.h"

namespace {
const int excerptLimit = 440;
} // namespace

RssItem::RssItem() = default;

RssItem::RssItem(const QString &id, const QString &subject, const QDateTime &date,
                 const QString &dateStr)
    : id(BaseUtils::escapeHtmlString(id, false))
    , subject(subject)
    , date(date)
    , dateStr(dateStr)
{
}

RssItem::RssItem(FeedEvent::FeedEvent event)
    : subject(event.getSubject())
    , date(event.getDate())
    , dateStr(event.getDateStr())
    , address(event.getLink())
    , body(event.getBody())
{
    // When the source plugin is gone the id stays empty.
    if (const QSharedPointer<FeedPlugin> source = event.getSource().toStrongRef())
        id = source->getUrl();
}

RssItem::~RssItem() = default;

QString RssItem::getId() const
{
    return id;
}

QDateTime RssItem::getDate() const
{
    return date;
}

QString RssItem::getDateStr() const
{
    return dateStr;
}

QString RssItem::getBody() const
{
    // Escaping waits until the excerpt exists, so the excerpt is always cut from the raw body.
    if (excerptMade && !bodyRewritten) {
        EntryText::escapeBodyBreaks(body);
        bodyRewritten = true;
    }
    return body;
}

void RssItem::setBody(QString body)
{
    this->body = std::move(body);
    bodyRewritten = false;
    excerpt.clear();
    excerptMade = false;
}

QUrl RssItem::getAddress() const
{
    return address;
}

void RssItem::setAddress(QUrl address)
{
    this->address = std::move(address);
}

void RssItem::setAddress(const QString &address)
{
    this->address = QUrl(address);
}

void RssItem::doubleClick(WebTreeActionHelper *)
{
    EntryText::openLink(address);
}

void RssItem::handleLink(WebTreeActionHelper *, QString, QString)
{
}

void RssItem::createContextMenu()
{
}

QString RssItem::toXML()
{
    // The excerpt holds until the body is set anew (escaping the line breaks leaves none to
    // escape).
    if (!excerptMade) {
        excerpt = EntryText::excerptOfRawBody(body, excerptLimit, false);
        excerptMade = true;
    }
    QString title = BaseUtils::escapeHtmlString(subject, false);
    EntryText::restoreBreaks(title);
    return EntryText::markup(isNewNotification(), title, BaseUtils::escapeHtmlString(dateStr, false),
                             excerpt);
}

bool RssItem::operator<(const RssItem &other) const
{
    // Reversed: an entry sorts first when its date is later.
    return other.date < date;
}
