// The community row: its compare time and order, its values from each event kind, the
// portal, page and browser link it derives, its double click and its markup.

#include <QRegularExpression>
#include <QSignalSpy>

#include "Community/cjubileeevent.h"
#include "Community/cmediaevent.h"
#include "Community/cmessageevent.h"
#include "TreeView/communityitem.h"
#include "recordingactionhelper.h"
#include "testmain.h"

namespace {

// The account id is a portal name, a two-colon separator and an account; the tests show that rows
// made from events with this id take their portal name, and from it their page, from the part
// before the separator.
const QString facebook = QStringLiteral("facebook.com::anna");
const QDate day(2013, 3, 4);
// No test here reads this type back; it only fills the event constructors.
const auto messageType = CommunityEvent::Event::NotificationType(1);

// Times default to UTC on the fixed day, so expected and actual values share a time spec, which
// compareTime checks on its own.
QDateTime at(const QTime &time, const QDate &date = day)
{
    return QDateTime(date, time, Qt::UTC);
}

// The fragment between the picture box and the date box: nick, topic and description.
QString line(const QString &markup)
{
    // Cuts the markup three times: after the picture box's opening tag, then before the date box,
    // then after the picture box's closing div. For "...7px;\"><img/></div><span>P</span><div
    // class='Date'>..." the result is "<span>P</span>".
    return markup.section(QStringLiteral("padding-right:7px;\">"), 1)
        .section(QStringLiteral("<div class='Date'>"), 0, 0)
        .section(QStringLiteral("</div>"), 1);
}

// Gives the text between the date box's opening div and the next closing div; it is empty when the
// row shows no date.
QString dateBox(const QString &markup)
{
    return markup.section(QStringLiteral("<div class='Date'>"), 1).section(QStringLiteral("</div>"), 0, 0);
}

// Gives the picture box's inner markup, from the end of its opening tag to the first closing div
// after it.
QString pictureBox(const QString &markup)
{
    return markup.section(QStringLiteral("padding-right:7px;\">"), 1).section(QStringLiteral("</div>"), 0, 0);
}

} // namespace

// Drives CommunityItem through its constructors, through the makeCommunityItem factories of three
// event kinds and through toXML, comparing exact strings.
class TestCommunityItem : public QObject
{
    Q_OBJECT

private slots:
    // The icon lookup is static state on CommunityItem. Resetting it after each test stops the
    // lookup installed by theActiveIconComesFromTheLookup from reaching later tests.
    void cleanup() { CommunityItem::setActiveIconLookup(nullptr); }

    // Each row gives an event time, a download time one day later at 13:45:10, and the time the
    // row should compare by. A null, invalid or epoch-zero event time falls back to the download
    // time.
    void compareTime_data()
    {
        QTest::addColumn<QDateTime>("event");
        QTest::addColumn<QDateTime>("download");
        QTest::addColumn<QDateTime>("compared");
        const QDateTime download = at(QTime(13, 45, 10), day.addDays(1));
        QTest::newRow("no event time") << QDateTime() << download << download;
        QTest::newRow("epoch start") << QDateTime::fromSecsSinceEpoch(0, Qt::UTC) << download << download;
        QTest::newRow("a second after the epoch")
            << QDateTime::fromSecsSinceEpoch(1, Qt::UTC) << download << QDateTime::fromSecsSinceEpoch(1, Qt::UTC);
        QTest::newRow("noon") << at(QTime(12, 0)) << download << at(QTime(12, 0));
        // An exact midnight is read as a date without a time. The expected value is the event's
        // day with the download's clock, 2013-03-04 13:45:10, not the download itself, which is a
        // day later. It is built without a spec, so it is in local time, and compareTime requires
        // that spec too.
        QTest::newRow("midnight") << at(QTime(0, 0)) << download
                                  << QDateTime(day, QTime(13, 45, 10));
        // One millisecond past midnight no longer counts as midnight, so the event time is kept.
        QTest::newRow("a millisecond after midnight")
            << at(QTime(0, 0, 0, 1)) << download << at(QTime(0, 0, 0, 1));
        // February 30 makes an invalid QDateTime, which is treated like a missing one.
        QTest::newRow("invalid event time") << QDateTime(QDate(2013, 2, 30), QTime(1, 0)) << download
                                            << download;
    }

    // QDateTime equality compares instants and ignores the spec, so the spec is checked separately
    // after the value.
    void compareTime()
    {
        QFETCH(QDateTime, event);
        QFETCH(QDateTime, download);
        QFETCH(QDateTime, compared);
        CommunityEvent::MessageEvent source(facebook, messageType);
        source.setEventTime(event);
        source.setDownloadTime(download);
        const CommunityItem row(source, QString());
        QCOMPARE(row.getDateTimeToCompare(), compared);
        QCOMPARE(row.getDateTimeToCompare().timeSpec(), compared.timeSpec());
    }

    // Without a download time, the midnight case still keeps the event's date, and the download
    // time stays null rather than being filled in.
    void aMidnightWithoutDownloadTimeKeepsTheDate()
    {
        const CommunityItem row(at(QTime(0, 0)), QString(), QString(), QString());
        QCOMPARE(row.getDateTimeToCompare().date(), day);
        QVERIFY(row.getDownloadTime().isNull());
    }

    // A row counts as "less" when its compare time is later, so sorting puts the newest first.
    // Equal times and two empty rows compare neither way, which keeps the order strict.
    void rowsOrderNewestFirst()
    {
        const CommunityItem empty;
        const CommunityItem alsoEmpty;
        QVERIFY(empty.getDateTimeToCompare().isNull());
        QVERIFY(!(empty < alsoEmpty) && !(alsoEmpty < empty));
        const CommunityItem older(at(QTime(10, 0)), QString(), QString(), QString());
        const CommunityItem newer(at(QTime(11, 0)), QString(), QString(), QString());
        const CommunityItem same(at(QTime(11, 0)), QString(), QString(), QString());
        QVERIFY(newer < older);
        QVERIFY(!(older < newer));
        QVERIFY(!(newer < same) && !(same < newer));
        QVERIFY(!(newer < newer));
        // The base's ordering answers false for community rows too.
        const WebTreeItem &a = newer;
        // The references make the comparison go through WebTreeItem's operator, whatever the
        // community operator would say.
        const WebTreeItem &b = older;
        QVERIFY(!(a < b) && !(b < a));
    }

    // The date constructors HTML-escape the person and the description, both quote kinds included,
    // but store the group unchanged. The optional fifth argument becomes the url. Rows made this
    // way have no source id, topic, star or additional flag.
    void dateConstructorsEscapePersonAndDescriptionOnly()
    {
        const QUrl picture(QStringLiteral("http://pics.example.org/a b.png"));
        CommunityItem row(at(QTime(9, 0)), QStringLiteral("<b>Ann & Bob</b>"), QStringLiteral("\"x\" 'y'"),
                          QStringLiteral("<group>"), picture);
        QCOMPARE(row.getPerson(), QStringLiteral("&lt;b&gt;Ann &amp; Bob&lt;/b&gt;"));
        QCOMPARE(row.getDescription(), QStringLiteral("&quot;x&quot; &#39;y&#39;"));
        QCOMPARE(row.getGroup(), QStringLiteral("<group>"));
        QCOMPARE(row.getUrl(), picture);
        QCOMPARE(row.getSourceId(), QString());
        QCOMPARE(row.getTopic(), QString());
        QVERIFY(!row.isNewNotification());
        QVERIFY(!row.isShowAdditional());
        // Without the picture argument, the url and the address both stay empty.
        const CommunityItem plain(at(QTime(9, 0)), QString(), QString(), QString());
        QVERIFY(plain.getUrl().isEmpty());
        QVERIFY(plain.getAddress().isEmpty());
    }

    // Runs with and without a photo, to show that the photo lands in the url either way while the
    // row's photo slot stays empty.
    void aMessageEventMakesItsRow_data()
    {
        QTest::addColumn<QUrl>("photo");
        QTest::newRow("without photo") << QUrl();
        QTest::newRow("with photo") << QUrl(QStringLiteral("http://pics.example.org/p.png"));
    }

    void aMessageEventMakesItsRow()
    {
        QFETCH(QUrl, photo);
        auto *event = new CommunityEvent::MessageEvent(facebook, messageType);
        event->setSender(QStringLiteral("Ann <a>"));
        event->setContent(QStringLiteral("Hi & bye"));
        event->setTopic(QStringLiteral("<Topic>"));
        event->setEventTime(at(QTime(9, 30)));
        event->setDownloadTime(at(QTime(9, 45)));
        event->setPhotoForMessage(photo);
        event->setReceiver(QStringLiteral("someone"));
        event->setAttachment(QStringLiteral("file"));
        // The link is encoded twice as %2520; the row stores it fully decoded to a space, as the
        // browser link comparison below shows.
        event->setLinkForBrowser(QUrl(QStringLiteral("http://www.facebook.com/m%2520x")));
        QScopedPointer<CommunityItem> row(event->makeCommunityItem(QStringLiteral("<g>")));
        // The event is deleted before any check, so every value checked below must already be held
        // by the row itself.
        delete event;
        QCOMPARE(row->getPerson(), QStringLiteral("Ann &lt;a&gt;"));
        QCOMPARE(row->getDescription(), QStringLiteral("Hi &amp; bye"));
        QCOMPARE(row->getTopic(), QStringLiteral("&lt;Topic&gt;"));
        QCOMPARE(row->getGroup(), QStringLiteral("<g>"));
        QCOMPARE(row->getEventTime(), at(QTime(9, 30)));
        QCOMPARE(row->getDownloadTime(), at(QTime(9, 45)));
        QCOMPARE(row->getUrl(), photo);
        QVERIFY(row->getPhotoForMessage().isEmpty());
        QCOMPARE(row->getSourceId(), facebook);
        QCOMPARE(row->getPortalName(), QStringLiteral("facebook.com"));
        // The page comes from the portal name, not from the browser link given to the event.
        QCOMPARE(row->getAddress(), QUrl(QStringLiteral("http://www.facebook.com/")));
        QCOMPARE(row->getLinkForBrowser().toString(), QStringLiteral("http://www.facebook.com/m x"));
        // The factory returns a row with no parent; the scoped pointer owns it and deletes it.
        QCOMPARE(row->parent(), nullptr);
        QVERIFY(!row->isNewNotification());
        QVERIFY(!row->isShowAdditional());
    }

    void aBirthdayEventMakesItsRow()
    {
        // Sender and description hold nothing to escape, so they pass through as given. The photo
        // set on this event reaches neither the url nor the photo slot.
        CommunityEvent::JubileeEvent event(QStringLiteral("nk.pl::jan"), messageType);
        event.setSender(QStringLiteral("Jan"));
        event.setDescription(QStringLiteral("urodziny"));
        event.setEventTime(at(QTime(8, 0)));
        event.setDate(QDate(1990, 1, 1));
        event.setPhotoForMessage(QUrl(QStringLiteral("http://pics.example.org/j.png")));
        QScopedPointer<CommunityItem> row(event.makeCommunityItem(QStringLiteral("g")));
        QCOMPARE(row->getEventTime(), at(QTime(8, 0)));
        QCOMPARE(row->getPerson(), QStringLiteral("Jan"));
        QCOMPARE(row->getDescription(), QStringLiteral("urodziny"));
        QVERIFY(row->getTopic().isEmpty());
        QVERIFY(row->getUrl().isEmpty());
        QVERIFY(row->getPhotoForMessage().isEmpty());
        QCOMPARE(row->getPortalName(), QStringLiteral("nk.pl"));
        QCOMPARE(row->getAddress(), QUrl(QStringLiteral("http://nk.pl/")));
    }

    // A media event's first url becomes either the picture or the address, chosen by the display
    // flag; later urls are ignored. With the flag set, the address stays the portal page.
    void aMediaEventPlacesItsFirstUrl_data()
    {
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::addColumn<bool>("displayPhoto");
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<QUrl>("address");
        const QUrl first(QStringLiteral("http://media.example.org/1.jpg"));
        const QUrl second(QStringLiteral("http://media.example.org/2.jpg"));
        const QUrl portal(QStringLiteral("http://twitter.com/"));
        QTest::newRow("no urls") << QList<QUrl>() << true << QUrl() << portal;
        QTest::newRow("picture") << QList<QUrl>{first, second} << true << first << portal;
        QTest::newRow("address") << QList<QUrl>{first, second} << false << QUrl() << first;
        QTest::newRow("first url alone") << QList<QUrl>{first} << false << QUrl() << first;
        // An empty first url still replaces the address, leaving it empty rather than falling back
        // to the portal page.
        QTest::newRow("empty first url") << QList<QUrl>{QUrl(), second} << false << QUrl() << QUrl();
    }

    void aMediaEventPlacesItsFirstUrl()
    {
        QFETCH(QList<QUrl>, urls);
        QFETCH(bool, displayPhoto);
        QFETCH(QUrl, url);
        QFETCH(QUrl, address);
        CommunityEvent::MediaEvent event(QStringLiteral("twitter.com::t"), messageType);
        event.setUrls(urls);
        event.setDisplayPhoto(displayPhoto);
        QScopedPointer<CommunityItem> row(event.makeCommunityItem(QString()));
        QCOMPARE(row->getUrl(), url);
        QCOMPARE(row->getAddress(), address);
        QVERIFY(row->getTopic().isEmpty());
    }

    // Each row gives an account id, the portal name expected from it and the page expected
    // afterwards. The row starts with an earlier address, so rows that expect it back are ids for
    // which no page is found, and the address is then left as it was.
    void portalAndPageFromTheAccountId_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("portal");
        QTest::addColumn<QUrl>("page");
        const QUrl earlier(QStringLiteral("http://earlier.example.org/"));
        QTest::newRow("facebook") << facebook << "facebook.com" << QUrl(QStringLiteral("http://www.facebook.com/"));
        // This page has no trailing slash, unlike the others, and QUrl equality tells the two
        // forms apart.
        QTest::newRow("goldenline, no path") << "goldenline.pl::x" << "goldenline.pl"
                                             << QUrl(QStringLiteral("http://www.goldenline.pl"));
        QTest::newRow("linkedin") << "linkedin.com::x" << "linkedin.com"
                                  << QUrl(QStringLiteral("https://www.linkedin.com/secure/login"));
        QTest::newRow("orkut") << "orkut.com::x" << "orkut.com"
                               << QUrl(QStringLiteral("https://www.google.com/accounts/ServiceLogin?service=orkut&hl=pl-PL"));
        QTest::newRow("myspace") << "myspace.com::x" << "myspace.com" << QUrl(QStringLiteral("http://www.myspace.com/"));
        QTest::newRow("no separator") << "twitter.com" << "twitter.com" << QUrl(QStringLiteral("http://twitter.com/"));
        // With the separator first, the portal name is empty and no page matches it.
        QTest::newRow("leading separator") << "::twitter.com" << "" << earlier;
        // Only the text before the first separator becomes the portal name.
        QTest::newRow("two separators") << "nk.pl::a::b" << "nk.pl" << QUrl(QStringLiteral("http://nk.pl/"));
        // The name keeps the whole prefix, yet the page is still the same as for the shorter name.
        QTest::newRow("longer portal name") << "nk.plus::a" << "nk.plus" << QUrl(QStringLiteral("http://nk.pl/"));
        // Matching is case-sensitive, so a capitalised portal keeps the earlier address.
        QTest::newRow("other case") << "Facebook.com::a" << "Facebook.com" << earlier;
        QTest::newRow("empty") << "" << "" << earlier;
    }

    // setAddress also takes a string, and an empty one clears the address.
    void portalAndPageFromTheAccountId()
    {
        QFETCH(QString, source);
        QFETCH(QString, portal);
        QFETCH(QUrl, page);
        CommunityItem row;
        row.setAddress(QStringLiteral("http://earlier.example.org/"));
        row.setPortalNameFromPluginName(source);
        row.setAddressFromPluginName(source);
        QCOMPARE(row.getPortalName(), portal);
        QCOMPARE(row.getAddress(), page);
        row.setAddress(QString());
        QVERIFY(row.getAddress().isEmpty());
    }

    // Decoding repeats until no percent escape is left: "%2541b" decodes once to "%41b" and again
    // to "Ab". A percent that cannot be decoded is stored re-escaped as %25, and an encoded nul
    // ends the link at that point.
    void browserLinksAreFullyDecoded_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("stored");
        QTest::newRow("plain") << "http://a.example.org/x?y=1" << "http://a.example.org/x?y=1";
        QTest::newRow("encoded twice") << "http://a.example.org/%2541b" << "http://a.example.org/Ab";
        // Three layers: %25252F becomes %252F, then %2F, then "/", which gives the double slash.
        QTest::newRow("encoded three times") << "http://a.example.org/%25252F" << "http://a.example.org//";
        QTest::newRow("undecodable percent") << "http://a.example.org/100%" << "http://a.example.org/100%25";
        QTest::newRow("encoded nul") << "http://a.example.org/ab%2500cd" << "http://a.example.org/ab";
        QTest::newRow("encoded five times") << "http://a.example.org/%252525252F" << "http://a.example.org//";
        // Deeper than any link needs: kept as given, and a double click opens nothing.
        QTest::newRow("encoded six times") << "http://a.example.org/%25252525252F"
                                           << "http://a.example.org/%25252525252F";
        QTest::newRow("empty") << "" << "";
    }

    // Comparing toString means the stored QUrl's own rendering counts, including how it escapes a
    // bare percent.
    void browserLinksAreFullyDecoded()
    {
        QFETCH(QString, link);
        QFETCH(QString, stored);
        CommunityItem row;
        row.setLinkForBrowser(QUrl(link));
        QCOMPARE(row.getLinkForBrowser().toString(), stored);
    }

    // Each row gives a browser link, a media address and the uri a double click should open. The
    // link wins over the address, and with neither, an empty uri is still passed on.
    void aDoubleClickOpensTheLinkThenTheBrowser_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("opened");
        QTest::newRow("browser link") << "https://www.facebook.com/e/1" << "http://www.facebook.com/"
                                      << "https://www.facebook.com/e/1";
        QTest::newRow("address without link") << "" << "http://media.example.org/1.jpg"
                                              << "http://media.example.org/1.jpg";
        QTest::newRow("mail") << "mailto:anna@example.org" << "" << "mailto:anna@example.org";
        QTest::newRow("nothing") << "" << "" << "";
    }

    void aDoubleClickOpensTheLinkThenTheBrowser()
    {
        QFETCH(QString, link);
        QFETCH(QString, address);
        QFETCH(QString, opened);
        CommunityEvent::MediaEvent event(facebook, messageType);
        event.setLinkForBrowser(QUrl(link));
        // Clearing the display flag makes the first url the address; this is how the row gets an
        // address other than the portal page.
        if (!address.isEmpty()) {
            event.setUrls({QUrl(address)});
            event.setDisplayPhoto(false);
        }
        QScopedPointer<CommunityItem> row(event.makeCommunityItem(QString()));
        // Clears the portal page that the factory derived from the id, so the row has no address
        // at all.
        if (address.isEmpty())
            row->setAddress(QUrl());
        RecordingActionHelper helper;
        QSignalSpy signalled(row.data(), &CommunityItem::browserOpened);
        row->doubleClick(&helper);
        // The helper records each call as text. A double click makes these four calls in this
        // order, passes the account id, the chosen uri and true to openUri, and emits
        // browserOpened once.
        QCOMPARE(helper.calls, (QStringList{QStringLiteral("fakeWebPage"),
                                            QStringLiteral("openUri | Tarnis.Browser | %1 | %2 | true").arg(facebook, opened),
                                            QStringLiteral("fakeWebPage"),
                                            QStringLiteral("openBrowser | Tarnis.Browser")}));
        QCOMPARE(signalled.size(), 1);
    }

    // "%" followed by five "25" and then "41" needs six decodes: after the five that still succeed
    // for the deepest stored link, "%41" is left. The third row nests 4001 levels.
    void aLinkEncodedTooDeeplyOpensNothing_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("asAddress");
        const QString deep = QStringLiteral("http://a.example.org/%") + QStringLiteral("25").repeated(5)
            + QStringLiteral("41");
        const QString deeper = QStringLiteral("https://a.example.org/%") + QStringLiteral("25").repeated(4000)
            + QStringLiteral("41");
        QTest::newRow("browser link, six levels") << deep << false;
        QTest::newRow("address, six levels") << deep << true;
        QTest::newRow("address, 4001 levels") << deeper << true;
    }

    // As a browser link, the value draws two warnings: one when it is stored as given, one when
    // the double click refuses it. As an address, only the second appears. Either way only the
    // page and openBrowser calls are made, and browserOpened is still emitted once.
    void aLinkEncodedTooDeeplyOpensNothing()
    {
        QFETCH(QString, link);
        QFETCH(bool, asAddress);
        CommunityItem row;
        if (asAddress) {
            row.setAddress(QUrl(link));
        } else {
            // ignoreMessage also fails the test if the expected warning never appears.
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("still percent-encoded.*kept as given")));
            row.setLinkForBrowser(QUrl(link));
        }
        RecordingActionHelper helper;
        QSignalSpy signalled(&row, &CommunityItem::browserOpened);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("still percent-encoded.*is not opened")));
        row.doubleClick(&helper);
        QCOMPARE(helper.calls, (QStringList{QStringLiteral("fakeWebPage"), QStringLiteral("openBrowser | Tarnis.Browser")}));
        QCOMPARE(signalled.size(), 1);
    }

    // handleLink, requestContextMenu and hideContextMenu make no helper calls, leave the markup
    // unchanged and open no popup.
    void linksAndMenusDoNothing()
    {
        CommunityItem row(at(QTime(9, 0)), QStringLiteral("p"), QStringLiteral("d"), QStringLiteral("g"));
        RecordingActionHelper helper;
        const QString before = row.toXML();
        row.handleLink(&helper, QStringLiteral("open"), QStringLiteral("http://x/"));
        row.requestContextMenu(&helper);
        row.hideContextMenu();
        QCOMPARE(row.toXML(), before);
        QVERIFY(helper.calls.isEmpty());
        QCOMPARE(QApplication::activePopupWidget(), nullptr);
    }

    // The exact markup of a default row: the icon image with an empty source, an empty picture box
    // and an empty date box.
    void anEmptyRowsMarkup()
    {
        const QString expected = QStringLiteral(
            "<html><div style=\"float:left; width:20px; \"><img src='' style=\"max-height:20px; max-width:20px;\"/>"
            "<br/></div><div class=\"MainCommunityContent\" style=\"margin-left: 25px;\">"
            "<div style=\"float:left; padding-right:7px;\"></div><div class='Date'></div></div></html>");
        CommunityItem row;
        QCOMPARE(row.toXML(), expected);
        // A second call gives the same text, so building the markup changes nothing that later
        // calls see.
        QCOMPARE(row.toXML(), expected);
    }

    // The lookup is asked with the row's source id, and its answer is HTML-escaped into the icon's
    // single-quoted src, so the apostrophe becomes &#39;.
    void theActiveIconComesFromTheLookup()
    {
        QStringList asked;
        CommunityItem::setActiveIconLookup([&asked](const QString &source) {
            asked << source;
            return QStringLiteral("/icons/o'k.png");
        });
        CommunityEvent::MessageEvent event(facebook, messageType);
        QScopedPointer<CommunityItem> row(event.makeCommunityItem(QString()));
        QVERIFY(row->toXML().contains(QStringLiteral("<img src='/icons/o&#39;k.png' style=")));
        QCOMPARE(asked, QStringList{facebook});
    }

    // Person, topic and description appear in that order, each in its own span, with " - " only
    // between parts that are present. Empty parts leave no span and no separator.
    void textsAndTheirSeparators_data()
    {
        QTest::addColumn<QString>("person");
        QTest::addColumn<QString>("topic");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("shown");
        QTest::newRow("all three") << "P" << "T" << "D"
                                   << "<span class='Nick'>P</span> - <span class='Topic'>T</span> - "
                                      "<span class='ItemDescription'>D</span>";
        QTest::newRow("person and description") << "P" << "" << "D"
                                                << "<span class='Nick'>P</span> - <span class='ItemDescription'>D</span>";
        QTest::newRow("topic alone") << "" << "T" << "" << "<span class='Topic'>T</span>";
        QTest::newRow("person and topic") << "P" << "T" << ""
                                          << "<span class='Nick'>P</span> - <span class='Topic'>T</span>";
        QTest::newRow("description alone") << "" << "" << "D" << "<span class='ItemDescription'>D</span>";
        QTest::newRow("none") << "" << "" << "" << "";
        QTest::newRow("markup stays escaped") << "<i>P</i>" << "" << "a & b"
                                              << "<span class='Nick'>&lt;i&gt;P&lt;/i&gt;</span> - "
                                                 "<span class='ItemDescription'>a &amp; b</span>";
    }

    void textsAndTheirSeparators()
    {
        QFETCH(QString, person);
        QFETCH(QString, topic);
        QFETCH(QString, description);
        QFETCH(QString, shown);
        CommunityItem row(QDateTime(), person, description, QString());
        row.setTopic(topic);
        QCOMPARE(line(row.toXML()), shown);
    }

    // Setting the flag adds a star image as the first child of the content box. Removing the
    // star's text gives back the plain markup, so nothing else changes.
    void theStarComesFirstInTheContent()
    {
        CommunityItem row(QDateTime(), QStringLiteral("P"), QString(), QString());
        const QString plain = row.toXML();
        row.setNewNotification(true);
        const QString starred = row.toXML();
        QVERIFY(starred.contains(QStringLiteral("margin-left: 25px;\"><img class='Star' src='img/star.png'/>"
                                                "<div style=\"float:left; padding-right:7px;\">")));
        QCOMPARE(QString(starred).remove(QStringLiteral("<img class='Star' src='img/star.png'/>")), plain);
    }

    // The url is percent-decoded and then HTML-escaped into a single-quoted src, so %27 becomes a
    // quote and then &#39;. In these rows, only http and https urls with a host and image data
    // urls show a picture.
    void thePictureIsDecodedThenEscaped_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<QString>("box");
        QTest::newRow("space") << QUrl(QStringLiteral("http://p.example.org/a%20b.png"))
                               << "<img class='CommunityPhoto' src='http://p.example.org/a b.png'/>";
        QTest::newRow("quote") << QUrl(QStringLiteral("http://p.example.org/a%27onerror=x.png"))
                               << "<img class='CommunityPhoto' src='http://p.example.org/a&#39;onerror=x.png'/>";
        QTest::newRow("none") << QUrl() << "";
        // QUrl lowers the case of the scheme and host but keeps the path's case.
        QTest::newRow("https") << QUrl(QStringLiteral("HTTPS://P.example.org/a.png"))
                               << "<img class='CommunityPhoto' src='https://p.example.org/a.png'/>";
        QTest::newRow("image data") << QUrl(QStringLiteral("data:image/png;base64,iVBORw0KGgo="))
                                    << "<img class='CommunityPhoto' src='data:image/png;base64,iVBORw0KGgo='/>";
        // Other schemes, and web addresses without a host, show no picture.
        QTest::newRow("script") << QUrl(QStringLiteral("javascript:alert(1)")) << "";
        QTest::newRow("page data") << QUrl(QStringLiteral("data:text/html,<script>alert(1)</script>")) << "";
        QTest::newRow("local file") << QUrl(QStringLiteral("file:///etc/passwd")) << "";
        QTest::newRow("ftp") << QUrl(QStringLiteral("ftp://p.example.org/a.png")) << "";
        QTest::newRow("no host") << QUrl(QStringLiteral("http:/a.png")) << "";
        QTest::newRow("relative") << QUrl(QStringLiteral("img/a.png")) << "";
    }

    void thePictureIsDecodedThenEscaped()
    {
        QFETCH(QUrl, url);
        QFETCH(QString, box);
        CommunityItem row;
        row.setUrl(url);
        QCOMPARE(pictureBox(row.toXML()), box);
    }

    // The date box shows the time in Qt::TextDate form, except that an exact midnight shows only
    // the date. Epoch start, invalid and null times leave the box empty.
    void theDateBox_data()
    {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QString>("shown");
        QTest::newRow("midnight") << QDateTime(day, QTime(0, 0)) << "Mon 4 Mar 2013";
        // Building the expected text with toString keeps it equal to whatever Qt::TextDate
        // produces here.
        QTest::newRow("a second later") << QDateTime(day, QTime(0, 0, 1))
                                        << QDateTime(day, QTime(0, 0, 1)).toString(Qt::TextDate);
        QTest::newRow("epoch start") << QDateTime::fromSecsSinceEpoch(0, Qt::UTC) << "";
        QTest::newRow("invalid") << QDateTime(QDate(2013, 2, 30), QTime(1, 0)) << "";
        QTest::newRow("none") << QDateTime() << "";
    }

    void theDateBox()
    {
        QFETCH(QDateTime, time);
        QFETCH(QString, shown);
        // These times carry no UTC spec, unlike the ones at() builds, so the shown text is the
        // local reading.
        CommunityItem row(time, QString(), QString(), QString());
        QCOMPARE(dateBox(row.toXML()), shown);
    }

    void longTextsAreUsedWhole()
    {
        // A 5000-character description must appear whole inside its span, so toXML does not
        // shorten long texts.
        const QString description(5000, QLatin1Char('x'));
        CommunityItem row(QDateTime(), QString(), description, QString());
        QVERIFY(row.toXML().contains(QStringLiteral("<span class='ItemDescription'>") + description + QStringLiteral("</span>")));
    }
};

// The moc include below is needed because the Q_OBJECT class is declared in this .cpp file.
HOLLET_TEST_MAIN(TestCommunityItem)
#include "tst_communityitem.moc"
