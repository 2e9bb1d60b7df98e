// The page's side of the application: when the application has put its object into the
// page, what the user does in the page is handed to it.
var Tarnis = {
    host: function () {
        return window.CPlusPlus || null;
    },

    notify: function (name, argument) {
        var host = Tarnis.host();
        if (host && typeof host[name] === "function") {
            host[name](argument);
            return true;
        }
        return false;
    },

    // Links open in the application, never in the page itself.
    openLink: function (url) {
        Tarnis.notify("openLink", url);
        return false;
    },

    editDescription: function () {
        Tarnis.notify("editDescription", "");
        return false;
    }
};
