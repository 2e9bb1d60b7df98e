// The markup of contact rows, piece by piece as the rows' templates give it: meta-contact rows
// with their operation links and strip of account icons, single IM rows and room rows.

#include <QImage>
#include <QUrl>

#include <ContactList/avatarinfo.h>
#include <ContactList/metacontact.h>
#include <ContactList/roomcontactitem.h>
#include <ContactList/singlecontact.h>
#include <TreeView/metacontacttreeitem.h>
#include <TreeView/singlecontacttreeitem.h>

#include "contactrowtools.h"
#include "scratchprofile.h"
#include "testaccount.h"
#include "testmain.h"
#include "testskin.h"

namespace {

// Expected link fragments are compared character for character with toXML(), so spacing and quote
// style matter. The chat and join links have a space before '>' and before '/>'; the other links
// do not.
const QString chatLink = QStringLiteral(
    "<a href=\"contactsactions/chat\" ><img src='action/chat.png' title=\"Rozmowa tekstowa\" /></a>");
// Only the transfer link carries id='thelink'. Expected rows include it only when the account
// sends files and the item is neither offline nor unset.
const QString transferLink =
    QStringLiteral("<a id='thelink' href=\"contactsactions/transfer\"><img src='action/transfer.png' "
                   "title=\"Wyślij plik\"/></a>");
const QString archiveLink = QStringLiteral(
    "<a href=\"contactsactions/archive\"><img src='action/archive.png' title=\"Archiwum\"/></a>");
const QString smsLink = QStringLiteral(
    "<a href=\"contactsactions/sms\"><img src='action/sms.png' title=\"Wyślij SMS\"/></a>");
const QString editLink = QStringLiteral(
    "<a href=\"contactsactions/edit\"><img src='action/edit.png' title=\"Edytuj\"/></a>");
const QString deleteLink = QStringLiteral(
    "<a href=\"contactsactions/delete\"><img src='action/delete.png' title=\"Usuń\"/></a>");
// A room's join link reuses the chat image and title, and its leave link reuses the delete image
// and title. Only the href tells them apart from the contact links.
const QString joinLink = QStringLiteral(
    "<a href=\"contactsactions/join\" ><img src='action/chat.png' title=\"Rozmowa tekstowa\" /></a>");
const QString leaveLink = QStringLiteral(
    "<a href=\"contactsactions/leave\"><img src='action/delete.png' title=\"Usuń\"/></a>");
// Expected placeholder wherever a row has no avatar. It is used both inside the meta row's
// UserPhoto div and by the single-row photo lambda.
const QString emptyAvatar = QStringLiteral("<div class='EmptyAvatar'></div>");

// Encodes the text's UTF-8 bytes as Base64, so non-ASCII logins such as "żółw" fit in an href.
// fromLatin1 is enough because Base64 output is ASCII. For example, "jan" gives "amFu" and "konto"
// gives "a29udG8=".
QString base64(const QString &text)
{
    return QString::fromLatin1(text.toUtf8().toBase64());
}

} // namespace

// Each test builds contact rows with the make*Item and make*Contact helpers and checks their
// toXML() output. Most tests compare it with whole strings assembled by the static helpers at the
// bottom of the class; the avatar test only checks for a contained fragment.
class TestContactRowMarkup : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs initTestCase before every _data function. The skin and currentSkin are therefore
    // ready when the static icon() helper is called while building expected markup.
    void initTestCase()
    {
        skin.reset(new TestSkin(scratch.dataDir(),
                                {QStringLiteral("velmora"), QStringLiteral("jabber")}));
        currentSkin = skin.data();
    }

    // kind chooses which items metaRows() puts in the meta contact; markup is the complete
    // expected row.
    void metaRows_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("markup");

        // The strip id percent-encodes the UTF-8 name, so the space becomes %20 and jan is
        // "account_icons_Jan%20Nowak". Every account icon id and the strip's own ids are built
        // from it.
        const QString jan = stripId(QStringLiteral("Jan Nowak"));
        // A phone-only contact has an empty icon strip, and its only links are SMS, edit and
        // delete. It has no chat, transfer or archive links.
        QTest::newRow("no IM items, a phone")
            << "phone"
            << meta(icon("velmora", "offline", true), emptyAvatar, "Jan Nowak", "", "",
                    smsLink + editLink + deleteLink, jan, QString(), false);

        // The newline in the description becomes a space in the title attribute and <br/> in the
        // visible text. "<b>" is escaped in both. The account icon's title is the label and login:
        // "Jabber jan".
        QTest::newRow("one IM item with a two-line description")
            << "one"
            << meta(icon("velmora", "away", true), emptyAvatar, "Jan Nowak",
                    "w pracy do 16 &lt;b&gt;", "w pracy<br/>do 16 &lt;b&gt;",
                    chatLink + transferLink + archiveLink + editLink + deleteLink, jan,
                    accountIcon("", jan, 0, "jan", "konto", icon("jabber", "away", true),
                                "Jabber", "jan"),
                    false);

        // An offline first item drops the transfer link, although the account sends files. Without
        // a description, the icons use the false variant.
        QTest::newRow("offline first item: no transfer")
            << "offline"
            << meta(icon("velmora", "offline", false), emptyAvatar, "Jan Nowak", "", "",
                    chatLink + archiveLink + editLink + deleteLink, jan,
                    accountIcon("", jan, 0, "jan", "konto", icon("jabber", "offline", false),
                                "Jabber", "jan"),
                    false);

        // Icons are numbered 0 to 4 in item order, giving ids "account_icons_Jan%20Nowak_0" to
        // "_4" and chat hrefs with each login and "konto" in Base64.
        QString five;
        for (int i = 0; i < 5; ++i) {
            five += accountIcon("", jan, i, QStringLiteral("jan%1").arg(i), "konto",
                                icon("jabber", "available", false), "Jabber",
                                QStringLiteral("jan%1").arg(i));
        }
        QTest::newRow("five items: none hidden")
            << "five"
            << meta(icon("velmora", "available", false), emptyAvatar, "Jan Nowak", "", "",
                    chatLink + transferLink + archiveLink + editLink + deleteLink, jan, five, false);
        // The sixth icon gets style='display:none;', and the strip's next arrow turns active. The
        // limit of five matches maxSize="5" in meta().
        QTest::newRow("six items: the sixth hidden")
            << "six"
            << meta(icon("velmora", "available", false), emptyAvatar, "Jan Nowak", "", "",
                    chatLink + transferLink + archiveLink + editLink + deleteLink, jan,
                    five
                        + accountIcon("style='display:none;'", jan, 5, "jan5", "konto",
                                      icon("jabber", "available", false), "Jabber", "jan5"),
                    true);

        // "pierwszy" and "trzeci" have no account. They get no icon and no number, so "drugi" and
        // "żółw" are 0 and 1. The unlabelled account gives an empty label, so each title starts
        // with a space. The description still comes from the first item.
        QTest::newRow("items without account are skipped and not counted")
            << "gaps"
            << meta(icon("velmora", "offline", true), emptyAvatar, "Jan Nowak", "stary opis",
                    "stary opis", editLink + deleteLink, jan,
                    accountIcon("", jan, 0, "drugi", "konto", icon("jabber", "invisible", false),
                                "", "drugi")
                        + accountIcon("", jan, 1, QStringLiteral("żółw"), "konto",
                                      icon("jabber", "available", false), "", QStringLiteral("żółw")),
                    false);
    }

    // All non-"gaps" kinds share one account with login "konto" and label "Jabber". sendsFiles is
    // what lets the transfer link appear in the expected rows.
    void metaRows()
    {
        QFETCH(QString, kind);
        QFETCH(QString, markup);
        const auto account = TestAccount::makeScripted(QStringLiteral("acc"), QStringLiteral("jabber"));
        account->login = QStringLiteral("konto");
        account->setLabel(QStringLiteral("Jabber"));
        account->sendsFiles = true;
        QList<QSharedPointer<ContactItem>> items;
        if (kind == QLatin1String("phone")) {
            items << makePhoneItem(QStringLiteral("600"));
        } else if (kind == QLatin1String("one")) {
            items << makeImItem(QStringLiteral("jan"), account, Protocol::StateAway,
                                QStringLiteral("w pracy\ndo 16 <b>"));
        } else if (kind == QLatin1String("offline")) {
            items << makeImItem(QStringLiteral("jan"), account, Protocol::StateOffline);
        } else if (kind == QLatin1String("five") || kind == QLatin1String("six")) {
            // Five or six available items named jan0, jan1, and so on, matching the icons built in
            // metaRows_data.
            for (int i = 0; i < (kind == QLatin1String("five") ? 5 : 6); ++i) {
                items << makeImItem(QStringLiteral("jan%1").arg(i), account,
                                    Protocol::StateAvailable);
            }
        } else {
            // The "gaps" case uses a second account that gets a login but no label. It is appended
            // to keep, which lives as long as the test object.
            const auto unlabelled = TestAccount::makeScripted(QStringLiteral("other"),
                                                              QStringLiteral("jabber"));
            unlabelled->login = QStringLiteral("konto");
            keep << unlabelled;
            items << makeImItem(QStringLiteral("pierwszy"), QSharedPointer<ProtocolPlugin>(),
                                Protocol::StateAvailable, QStringLiteral("stary opis"))
                  << makeImItem(QStringLiteral("drugi"), unlabelled, Protocol::StateInvisible)
                  << makeImItem(QStringLiteral("trzeci"), QSharedPointer<ProtocolPlugin>(),
                                Protocol::StateAvailable)
                  << makeImItem(QStringLiteral("żółw"), unlabelled, Protocol::StateAvailable);
        }
        // The row holds only the meta contact built from the items; its markup must match the
        // expected string exactly.
        MetaContactTreeItem row(makeMetaContact(QStringLiteral("Jan Nowak"), items));
        QCOMPARE(row.toXML(), markup);
        // Rendered a second time, the row must give the same markup. Repeated toXML() calls must
        // not change the result.
        QCOMPARE(row.toXML(), markup);
    }

    // kind chooses the avatar that avatars() builds; source is the expected src value, and it is
    // empty when nothing may be shown.
    void avatars_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("source");
        QImage picture(4, 4, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        // Built from the same 4x4 red picture and checksum as case 0 in avatars(), so toHtmlSrc()
        // gives the src the row should contain.
        const AvatarInfo image(picture, QByteArray("sum"));
        QTest::newRow("image") << 0 << image.toHtmlSrc();
        // The ampersand is HTML-escaped and each apostrophe appears as %27 in the expected src.
        QTest::newRow("web address, escaped") << 1 << "http://example.com/a.png?x=1&amp;y=%272%27";
        QTest::newRow("script address dropped") << 2 << "";
        QTest::newRow("file address dropped") << 3 << "";
        QTest::newRow("neither image nor address") << 4 << "";
    }

    // The same avatar must appear identically in a meta row and in a single row for the same item.
    // Only containment is checked, so the rest of the markup is free.
    void avatars()
    {
        QFETCH(int, kind);
        QFETCH(QString, source);
        QSharedPointer<AvatarInfo> avatar;
        QImage picture(4, 4, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        switch (kind) {
        case 0:
            avatar.reset(new AvatarInfo(picture, QByteArray("sum")));
            break;
        case 1:
            avatar.reset(new AvatarInfo(QUrl(QStringLiteral("http://example.com/a.png?x=1&y='2'")),
                                        QByteArray()));
            break;
        case 2:
            avatar.reset(new AvatarInfo(QUrl(QStringLiteral("javascript:alert(1)")), QByteArray()));
            break;
        case 3:
            avatar.reset(new AvatarInfo(QUrl(QStringLiteral("file:///etc/passwd")), QByteArray()));
            break;
        default:
            avatar.reset(new AvatarInfo(QUrl(), QByteArray()));
        }
        const auto account = TestAccount::makeScripted(QStringLiteral("acc"), QStringLiteral("jabber"));
        const auto item = makeImItem(QStringLiteral("jan"), account, Protocol::StateAvailable);
        // The avatar is set before either row is built, and both rows read it from the same item.
        item->setAvatar(avatar);
        const auto contact = makeMetaContact(QStringLiteral("Jan"), {item});
        // With an empty source, the expected fragment still has the img element, with src=''.
        const QString expected = QStringLiteral("<div class='UserPhoto'><img src='%1'/></div>").arg(source);
        MetaContactTreeItem metaRow(contact);
        QVERIFY2(metaRow.toXML().contains(expected), qPrintable(metaRow.toXML()));
        SingleContactTreeItem singleRow(item);
        QVERIFY2(singleRow.toXML().contains(expected), qPrintable(singleRow.toXML()));
    }

    // The state column is cast to Protocol::State. The expected icons show 0 as unset, 1 offline,
    // 2 available, 4 invisible, 5 away and 6 extended_away. owner chooses the contact that holds
    // the item.
    void singleImRows_data()
    {
        QTest::addColumn<QVariant>("showImage");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("owner"); // "meta+phone", "meta", "plain"
        QTest::addColumn<bool>("withAccount");
        QTest::addColumn<QString>("markup");
        // "Jan & Ewa" and "jestem <tu>" must come out escaped in both the nickname and the status
        // title. This header has a space before '>' in its div, unlike the one in meta().
        const QString header = QStringLiteral(
            "<div class='ContactHeader' ><span class='Nickname'>Jan &amp; Ewa</span> "
            "<span class='StatusText' title=\"jestem &lt;tu&gt;\">jestem &lt;tu&gt;</span></div>");
        // The photo block is followed by the status image, which uses the icon's true variant
        // because every item here has a description. The surrounding quotes must match toXML()
        // byte for byte.
        const auto photo = [](const QString &protocol, const QString &image) -> QString {
            return QStringLiteral("<div class='UserPhoto'>") + emptyAvatar
                + QStringLiteral("</div><img class='StatusImage' src=\"")
                + TestContactRowMarkup::icon(protocol, image, true) + QStringLiteral("\")'></img>");
        };
        // pictures is empty when showImage hides the photo and status image. The header and the
        // operations block are always present.
        const auto row = [&](const QString &pictures, const QString &links) -> QString {
            return QStringLiteral("<html>") + pictures + header
                + QStringLiteral("<div class='ContactOperations'>") + links
                + QStringLiteral("</div><div style='clear:both'></div></html>");
        };
        const QString all = chatLink + transferLink + archiveLink + editLink + deleteLink;
        // No property, true, "0" and an empty string all keep the pictures. Only false and "FALSE"
        // hide them, so a string hides them only when it reads false regardless of case.
        QTest::newRow("no showImage, plain contact") << QVariant() << 2 << "plain" << true
                                                     << row(photo("jabber", "available"), all);
        QTest::newRow("showImage true") << QVariant(true) << 2 << "plain" << true
                                        << row(photo("jabber", "available"), all);
        QTest::newRow("showImage \"0\"") << QVariant(QStringLiteral("0")) << 2 << "plain" << true
                                         << row(photo("jabber", "available"), all);
        QTest::newRow("showImage empty") << QVariant(QString()) << 2 << "plain" << true
                                         << row(photo("jabber", "available"), all);
        QTest::newRow("showImage false") << QVariant(false) << 2 << "plain" << true
                                         << row(QString(), all);
        QTest::newRow("showImage \"FALSE\"") << QVariant(QStringLiteral("FALSE")) << 2 << "plain"
                                             << true << row(QString(), all);
        // Offline and unset items lose the transfer link; chat and archive stay.
        QTest::newRow("offline") << QVariant() << 1 << "plain" << true
                                 << row(photo("jabber", "offline"),
                                        chatLink + archiveLink + editLink + deleteLink);
        QTest::newRow("unset") << QVariant() << 0 << "plain" << true
                               << row(photo("jabber", "unset"),
                                      chatLink + archiveLink + editLink + deleteLink);
        // A meta owner that also has a phone item adds the SMS link between archive and edit.
        QTest::newRow("meta contact with a phone: SMS")
            << QVariant() << 5 << "meta+phone" << true
            << row(photo("jabber", "away"),
                   chatLink + transferLink + archiveLink + smsLink + editLink + deleteLink);
        QTest::newRow("meta contact without a phone") << QVariant() << 6 << "meta" << true
                                                      << row(photo("jabber", "extended_away"), all);
        // Without an account, the icons come from velmora instead of jabber. Only the SMS, edit
        // and delete links remain.
        QTest::newRow("no account: the product's own icons")
            << QVariant() << 4 << "meta+phone" << false
            << row(photo("velmora", "invisible"), smsLink + editLink + deleteLink);
    }

    // The row receives only the item. contact is held to the end of the test so the owning contact
    // exists while the row renders, and the data shows that the owner decides the SMS link.
    void singleImRows()
    {
        QFETCH(QVariant, showImage);
        QFETCH(int, state);
        QFETCH(QString, owner);
        QFETCH(bool, withAccount);
        QFETCH(QString, markup);
        const auto account = TestAccount::makeScripted(QStringLiteral("acc"), QStringLiteral("jabber"));
        account->sendsFiles = true;
        const auto item = makeImItem(QStringLiteral("jan"),
                                     withAccount ? account : QSharedPointer<TestAccount>(),
                                     Protocol::State(state), QStringLiteral("jestem <tu>"));
        QSharedPointer<Contact> contact;
        const QString name = QStringLiteral("Jan & Ewa");
        if (owner == QLatin1String("plain"))
            contact = makeSingleContact(name, item);
        else if (owner == QLatin1String("meta"))
            contact = makeMetaContact(name, {item});
        else
            contact = makeMetaContact(name, {item, makePhoneItem(QStringLiteral("600"))});
        SingleContactTreeItem row(item);
        // The property is set only for a valid variant. The "no showImage" row therefore leaves it
        // unset, while QVariant(QString()) is valid and sets an empty string.
        if (showImage.isValid())
            row.setProperty("showImage", showImage);
        QCOMPARE(row.toXML(), markup);
    }

    // With no description, the status icon is the false variant. The StatusText span must still be
    // written, with an empty title.
    void anEmptyDescriptionKeepsItsSpan()
    {
        const auto account = TestAccount::makeScripted(QStringLiteral("acc"), QStringLiteral("jabber"));
        const auto item = makeImItem(QStringLiteral("jan"), account, Protocol::StateAvailable);
        const auto contact = makeSingleContact(QStringLiteral("Jan"), item);
        SingleContactTreeItem row(item);
        const QString markup = row.toXML();
        QVERIFY(markup.contains(QStringLiteral("src=\"") + icon("jabber", "available", false)
                                + QStringLiteral("\")'")));
        QVERIFY(markup.contains(QStringLiteral("<span class='StatusText' title=\"\"></span>")));
    }

    // Without an account, a room row loses its join link and keeps only the leave link.
    void roomRows_data()
    {
        QTest::addColumn<bool>("withAccount");
        QTest::addColumn<QString>("links");
        QTest::newRow("with account") << true << joinLink + leaveLink;
        QTest::newRow("without account") << false << leaveLink;
    }

    // The row gets showImage false, so there is no UserPhoto block. The status image is velmora
    // available, although the room's account is jabber. The nickname is the meta contact's escaped
    // name, the room's name and channel do not appear, and there is no StatusText span.
    void roomRows()
    {
        QFETCH(bool, withAccount);
        QFETCH(QString, links);
        const auto account = TestAccount::makeScripted(QStringLiteral("acc"), QStringLiteral("jabber"));
        const auto room = makeRoomItem(QStringLiteral("Nazwa pokoju"), QStringLiteral("#kanal"),
                                       withAccount ? account : QSharedPointer<TestAccount>());
        const auto contact = makeMetaContact(QStringLiteral("Kanał <i>"), {room});
        SingleContactTreeItem row(room);
        row.setProperty("showImage", false);
        QCOMPARE(row.toXML(),
                 QStringLiteral("<html><img class='StatusImage' src=\"") + icon("velmora", "available", true)
                     + QStringLiteral("\")'></img><div class='ContactHeader' ><span class='Nickname'>"
                                      "Kanał &lt;i&gt;</span></div><div class='ContactOperations'>")
                     + links + QStringLiteral("</div><div style='clear:both'></div></html>"));
    }

private:
    // Static so that data functions and the photo lambda can call it. It goes through currentSkin,
    // which stays null until initTestCase has run.
    static QString icon(const QString &protocol, const QString &image, bool description)
    {
        return currentSkin->icon(protocol, image, description);
    }

    // For example, "Jan Nowak" becomes "account_icons_Jan%20Nowak". Non-ASCII letters are encoded
    // as their UTF-8 bytes.
    static QString stripId(const QString &name)
    {
        return QStringLiteral("account_icons_")
            + QString::fromLatin1(name.toUtf8().toPercentEncoding());
    }

    // hidden is inserted raw after "<a ", so an empty value leaves two spaces before id. Each
    // anchor ends with a space, and icons are simply concatenated. The title is label, a space,
    // then title, so an empty label starts it with a space.
    static QString accountIcon(const QString &hidden, const QString &strip, int n,
                               const QString &login, const QString &accountLogin,
                               const QString &image, const QString &label, const QString &title)
    {
        return QStringLiteral("<a ") + hidden + QStringLiteral(" id=\"") + strip + QLatin1Char('_')
            + QString::number(n) + QStringLiteral("\" href='contactsactions/chat|") + base64(login)
            + QLatin1Char('|') + base64(accountLogin)
            + QStringLiteral("' onmousedown='this.avoidHref=false;' onclick='return "
                             "!this.avoidHref;'><img src=\"")
            + image + QStringLiteral("\" title='") + label + QLatin1Char(' ') + title
            + QStringLiteral("'/></a> ");
    }

    // Assembles a whole meta row. The strip wrapper's id is strip plus "_parent", with maxSize 5
    // and position 0. The prev arrow is always inactive, and the next arrow is active only when
    // moreThanFive is true.
    static QString meta(const QString &statusImage, const QString &avatar, const QString &name,
                        const QString &tooltip, const QString &status, const QString &links,
                        const QString &strip, const QString &icons, bool moreThanFive)
    {
        return QStringLiteral("<html><img class='StatusImage' src=\"") + statusImage
            + QStringLiteral("\")'></img><div class='UserPhoto'>") + avatar
            + QStringLiteral("</div><div class='ContactHeader'><span class='Nickname'>") + name
            + QStringLiteral("</span> <span class='StatusText' title=\"") + tooltip
            + QStringLiteral("\">") + status
            + QStringLiteral("</span></div><div class='ContactOperations'>") + links
            + QStringLiteral("</div><div class='AccountIcons' id='") + strip
            + QStringLiteral("_parent' maxSize=\"5\" position=\"0\"><span style='float:left;' "
                             "onClick=\"prevAccountIconsClicked(this.parentNode)\" id='prev' "
                             "class='accountsScroll prev inactive' >\u00ab</span><div "
                             "style='float:left;' id='")
            + strip + QStringLiteral("'>") + icons
            + QStringLiteral("</div><span style='float:left;' "
                             "onClick=\"nextAccountIconsClicked(this.parentNode)\" id='next' "
                             "class='accountsScroll next ")
            + (moreThanFive ? QStringLiteral("active") : QStringLiteral("inactive"))
            + QStringLiteral("' >\u00bb</span></div><div style='clear:both;'></div></html>");
    }

    // Declared before skin, so members are destroyed in reverse order and skin, built in scratch's
    // data directory, goes first.
    ScratchProfile scratch;
    QScopedPointer<TestSkin> skin;
    // Holds the unlabelled accounts created by the "gaps" case for the lifetime of the test
    // object.
    QList<QSharedPointer<ProtocolPlugin>> keep;
    // Shared with the static helpers; set once in initTestCase.
    static const TestSkin *currentSkin;
};

const TestSkin *TestContactRowMarkup::currentSkin = nullptr;

// The .moc include after it supplies the meta-object code for the Q_OBJECT class defined in this
// .cpp.
HOLLET_TEST_MAIN(TestContactRowMarkup)
#include "tst_contactrowmarkup.moc"
