// The window's list: one row per entry, each an icon and a text, in the order given.
var TreeView = {
    container: function () {
        return Tools.byId("list");
    },

    makeRow: function (entry) {
        var row = document.createElement("div");
        row.className = "row";
        row.setAttribute("data-id", entry.id);
        if (entry.icon) {
            var icon = document.createElement("img");
            icon.setAttribute("src", entry.icon);
            icon.setAttribute("alt", "");
            row.appendChild(icon);
        }
        var label = document.createElement("span");
        Tools.setText(label, Tools.trim(entry.text));
        row.appendChild(label);
        row.onclick = function () {
            TreeView.select(entry.id);
            Tarnis.notify("rowClicked", entry.id);
        };
        return row;
    },

    // Replaces the whole list by the entries ({id, text, icon}).
    setRows: function (entries) {
        var list = TreeView.container();
        Tools.removeChildren(list);
        for (var i = 0; i < entries.length; i++) {
            list.appendChild(TreeView.makeRow(entries[i]));
        }
        return list.childNodes.length;
    },

    find: function (id) {
        var rows = TreeView.container().childNodes;
        for (var i = 0; i < rows.length; i++) {
            if (rows[i].getAttribute("data-id") === String(id)) {
                return rows[i];
            }
        }
        return null;
    },

    removeRow: function (id) {
        var row = TreeView.find(id);
        if (row) {
            row.parentNode.removeChild(row);
        }
        return row !== null;
    },

    select: function (id) {
        var rows = TreeView.container().childNodes;
        for (var i = 0; i < rows.length; i++) {
            var selected = rows[i].getAttribute("data-id") === String(id);
            rows[i].className = selected ? "row selected" : "row";
        }
    },

    rowCount: function () {
        return TreeView.container().childNodes.length;
    }
};
