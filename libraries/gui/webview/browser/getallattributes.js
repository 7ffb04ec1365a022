(function() {
    var meta = [];
    var elements = document.getElementsByTagName('meta');
    for (var i = 0; i < elements.length; ++i) {
        var e = elements[i];
        meta.push({
            name: e.getAttribute('name'),
            content: e.getAttribute('content'),
            httpequiv: e.getAttribute('http-equiv')
        });
    }
    return {
        url: window.location.href,
        type: document.contentType,
        modified: document.lastModified,
        encoding: document.inputEncoding,
        meta: meta
    };
})();
