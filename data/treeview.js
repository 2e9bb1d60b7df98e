// The list page's side of the list protocol. Every list lives in a <ul> named after it;
// each node is an <li> holding its expander, the row's element and the <ul> of its children.
// Nodes made here get ids of their own ("<list>_js_node<n>"), never those of a whole-list
// load ("<list>__cpp_node<n>", "<list>_cpp_node<n>").
var CPlusPlus = (function () {
    var nextNode = 0;

    function list(name) {
        return document.getElementById(name);
    }

    function listener(name) {
        return window[name + "_listener"];
    }

    function childElement(node, tag) {
        for (var child = node.firstElementChild; child; child = child.nextElementSibling) {
            if (child.tagName === tag)
                return child;
        }
        return null;
    }

    function nodeOf(element) {
        while (element && !(element.tagName === "LI" && element.id))
            element = element.parentNode;
        return element;
    }

    function listOf(element) {
        while (element && !(element.tagName === "UL" && element.className === "TreeView"))
            element = element.parentNode;
        return element;
    }

    function expander(node) {
        return node ? childElement(node, "SPAN") : null;
    }

    function isExpanded(node) {
        var control = expander(node);
        return !!control && !/\bcollapsed\b/.test(control.className);
    }

    function setExpanded(node, expanded) {
        var control = expander(node);
        if (control)
            control.className = "TreeView_expander " + (expanded ? "expanded" : "collapsed");
    }

    function makeNode(name, markup, classes) {
        var node = document.createElement("li");
        node.id = name + "_js_node" + (nextNode++);
        var control = document.createElement("span");
        control.className = "TreeView_expander leaf";
        var row = document.createElement("div");
        row.className = classes;
        row.innerHTML = markup;
        node.appendChild(control);
        node.appendChild(row);
        node.appendChild(document.createElement("ul"));
        return node;
    }

    function select(name, node, add) {
        var root = list(name);
        if (!add) {
            var selected = root.querySelectorAll("li.TreeView_selected");
            for (var i = 0; i < selected.length; ++i)
                selected[i].classList.remove("TreeView_selected");
        }
        node.classList.add("TreeView_selected");
    }

    function report(name, slot, argument) {
        var target = listener(name);
        if (target && target[slot])
            argument === undefined ? target[slot]() : target[slot](argument);
    }

    function watch(name, root) {
        root.addEventListener("click", function (event) {
            var node = nodeOf(event.target);
            if (!node)
                return;
            if (event.target === expander(node)) {
                var expanded = !isExpanded(node);
                setExpanded(node, expanded);
                report(name, expanded ? "rowExpanded" : "rowCollapsed", node.id);
                return;
            }
            select(name, node, event.ctrlKey);
            report(name, "nodeSelected", node.id);
        });
        root.addEventListener("dblclick", function (event) {
            var node = nodeOf(event.target);
            if (!node || event.target === expander(node))
                return;
            select(name, node, false);
            report(name, "doubleClickHandler");
        });
        root.addEventListener("contextmenu", function (event) {
            event.preventDefault();
            var node = nodeOf(event.target);
            if (node && !node.classList.contains("TreeView_selected"))
                select(name, node, false);
            report(name, "contextMenuHandler");
        });
        root.addEventListener("mouseover", function (event) {
            var node = nodeOf(event.target);
            if (node && nodeOf(event.relatedTarget) !== node)
                report(name, "mouseOver", node.id);
        });
        root.addEventListener("mouseout", function (event) {
            var node = nodeOf(event.target);
            if (node && nodeOf(event.relatedTarget) !== node)
                report(name, "mouseOut", node.id);
        });
    }

    return {
        create: function (name) {
            var root = list(name);
            if (root && listOf(root) === root)
                return;
            root = document.createElement("ul");
            root.id = name;
            root.className = "TreeView";
            document.body.appendChild(root);
            watch(name, root);
        },
        appendItem: function (name, markup, parentId, classes) {
            var node = makeNode(name, markup, classes);
            var parent = parentId === null ? null : document.getElementById(parentId);
            var children = parent ? childElement(parent, "UL") : list(name);
            children.appendChild(node);
            return node.id;
        },
        insertItem: function (name, markup, beforeId, classes) {
            var before = document.getElementById(beforeId);
            var node = makeNode(name, markup, classes);
            before.parentNode.insertBefore(node, before);
            return node.id;
        },
        updateItem: function (name, markup, nodeId, classes) {
            var node = document.getElementById(nodeId);
            var row = node ? childElement(node, "DIV") : null;
            if (!row)
                return;
            row.className = classes;
            row.innerHTML = markup;
        },
        removeItem: function (name, nodeId) {
            var node = document.getElementById(nodeId);
            if (node)
                node.parentNode.removeChild(node);
        },
        getSelection: function (name) {
            var selected = list(name).querySelectorAll("li.TreeView_selected");
            var ids = [];
            for (var i = 0; i < selected.length; ++i)
                ids.push(selected[i].id);
            return ids.join(",");
        },
        isExpandedItem: function (name, nodeId) {
            return isExpanded(document.getElementById(nodeId));
        },
        expandItem: function (name, nodeId) {
            var node = document.getElementById(nodeId);
            setExpanded(node, !isExpanded(node));
        },
        expandItem2: function (name, nodeId) {
            setExpanded(document.getElementById(nodeId), true);
        },
        clear: function (name) {
            list(name).innerHTML = "";
        },
        loadXML: function (name, markup) {
            list(name).innerHTML = markup;
        }
    };
})();
