/*
 * Builds the blog list row for one entry. The constructors store an HTML-escaped id and subject
 * with a date, and the setters take the body and the link. toXML draws the subject, the date and
 * an excerpt of the body; the excerpt is cut once, at the first draw, and kept until setBody is
 * called. getBody escapes the body's line breaks only after that first draw, and only once, so the
 * excerpt is always taken from the raw body.
 */
#include "blogitem.h"

#include <baseutils.h>
#include <logline.h>

#include "Plugin/blogplugin.h"
#include "TreeView/entrytext.h"

namespace {
// The length limit handed to EntryText::excerptOfRawBody for each row's excerpt.
const int excerptLimit = 390;
} // namespace

BlogItem::BlogItem(const QString &id, const QString &subject, const QDateTime &date)
    : id(BaseUtils::escapeHtmlString(id, false))
    , subject(BaseUtils::escapeHtmlString(subject, false))
    , date(date)
{
}

BlogItem::BlogItem(BlogEvent::FeedEvent event)
    : subject(BaseUtils::escapeHtmlString(event.getSubject(), false))
    , date(event.getTime())
{
    // The source is held weakly; if its plugin is gone, the id stays empty.
    if (const QSharedPointer<BlogPlugin> source = event.getSource().toStrongRef())
        id = source->getUrl();
}

BlogItem::~BlogItem() = default;

QString BlogItem::getId() const
{
    return id;
}

QDateTime BlogItem::getDate() const
{
    return date;
}

QString BlogItem::getBody()
{
    // The body is escaped in place once per body. Before the first draw it is returned raw, and
    // the flag stops a second pass.
    if (excerptMade && !bodyRewritten) {
        EntryText::escapeBodyBreaks(body);
        bodyRewritten = true;
    }
    return body;
}

void BlogItem::setBody(QString body)
{
    this->body = std::move(body);
    // A new body drops both the escaped state and the cached excerpt, so the next toXML cuts a
    // fresh excerpt from this raw body.
    bodyRewritten = false;
    excerpt.clear();
    excerptMade = false;
}

QUrl BlogItem::getAddress()
{
    return address;
}

void BlogItem::setAddress(QUrl address)
{
    this->address = std::move(address);
}

void BlogItem::setAddress(const QString &address)
{
    this->address = QUrl(address);
}

void BlogItem::doubleClick(WebTreeActionHelper *)
{
    EntryText::openLink(address);
}

void BlogItem::handleLink(WebTreeActionHelper *, QString, QString)
{
}

void BlogItem::createContextMenu()
{
}

QString BlogItem::toXML()
{
    LOG_DEBUG() << "body: " << body;
    // The excerpt holds until the body is set anew (escaping the line breaks leaves none to
    // escape).
    if (!excerptMade) {
        excerpt = EntryText::excerptOfRawBody(body, excerptLimit, true);
        excerptMade = true;
    }
    return EntryText::markup(isNewNotification(), subject, date.toString(Qt::TextDate), excerpt);
}

bool BlogItem::operator<(const BlogItem &other) const
{
    // The comparison is reversed: a later date counts as smaller, so an ascending sort puts the
    // newest entry first.
    return other.date < date;
}
