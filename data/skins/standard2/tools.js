// Helpers shared by the page scripts of the skin. Written so that the page editor's space
// tidying (no space after a less-than sign, a slash or before a greater-than sign) leaves
// their meaning as it is.
var Tools = {
    byId: function (id) {
        return document.getElementById(id);
    },

    isBlank: function (character) {
        return character === " " || character === "\t" || character === "\n" || character === "\r";
    },

    // The text without blanks at either end.
    trim: function (text) {
        var start = 0;
        var end = text.length;
        while (start < end && Tools.isBlank(text.charAt(start))) {
            start++;
        }
        while (end > start && Tools.isBlank(text.charAt(end - 1))) {
            end--;
        }
        return text.substring(start, end);
    },

    // Shows the text as text, never as markup.
    setText: function (element, text) {
        element.textContent = text;
    },

    removeChildren: function (element) {
        while (element.firstChild) {
            element.removeChild(element.firstChild);
        }
    }
};
