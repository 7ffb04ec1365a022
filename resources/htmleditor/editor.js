// The free-text editor page: one editor "editor1" whose tool bar follows the
// address the client loads ("?urlparam=edit", "?urlparam=maintenance", or a
// read-only text without either), and which tells the client through the web
// channel object "guiHtmlEditorEventModel" whenever its dirty state changes.
(function () {
    'use strict';

    var mode = new URLSearchParams(window.location.search).get('urlparam');
    var readOnly = mode !== 'edit' && mode !== 'maintenance';

    var editing = [
        { name: 'history', items: ['Undo', 'Redo'] },
        { name: 'clipboard', items: ['Cut', 'Copy', 'Paste', 'PasteText'] },
        { name: 'basicstyles', items: ['Bold', 'Italic', 'Underline', 'Strike', '-', 'RemoveFormat'] },
        { name: 'paragraph', items: ['NumberedList', 'BulletedList', '-', 'Outdent', 'Indent'] },
        { name: 'links', items: ['Link', 'Unlink'] },
        { name: 'insert', items: ['Table', 'HorizontalRule', 'SpecialChar'] },
        { name: 'styles', items: ['Format'] }
    ];
    // Maintenance may also edit the HTML source itself.
    var toolbars = {
        edit: editing,
        maintenance: editing.concat([{ name: 'document', items: ['Source'] }])
    };

    var editor = CKEDITOR.replace('editor1', {
        versionCheck: false,
        readOnly: readOnly,
        toolbar: readOnly ? [] : toolbars[mode],
        toolbarCanCollapse: false,
        removePlugins: 'elementspath,resize',
        resize_enabled: false,
        language: document.documentElement.lang || 'en'
    });

    var bridge = null;
    var reported = false;
    var ready = false;
    var pending = null;
    var loading = false;
    var typedWhileLoading = false;

    function report() {
        // While the client's text goes in, the editor's changes are not the user's.
        if (loading)
            return;
        var dirty = ready && editor.checkDirty();
        // A state is reported only once the channel is there to hear it.
        if (dirty !== reported && bridge) {
            reported = dirty;
            bridge.editorContentChanged(dirty);
        }
    }

    // The client puts the text in as soon as the page has loaded, which may
    // be before the editor is ready: keep it until then. A text put in is
    // the clean state.
    // Only the client's call has the text as its one argument; the editor's
    // own loads always pass a callback or options, and go through untouched.
    var setData = editor.setData;
    editor.setData = function (data) {
        if (arguments.length !== 1)
            return setData.apply(editor, arguments);
        if (!ready) {
            pending = String(data);
            return;
        }
        // The text is clean once this very load is done, whatever loads of
        // the editor's own finish in between.
        loading = true;
        return setData.call(editor, data, {
            callback: function () {
                loading = false;
                // Keys typed before the load was done are the user's: they stay a change.
                if (!typedWhileLoading)
                    resetDirty.call(editor);
                typedWhileLoading = false;
                report();
            }
        });
    };
    var getData = editor.getData;
    editor.getData = function () {
        if (arguments.length === 0 && !ready && pending !== null)
            return pending;
        return getData.apply(editor, arguments);
    };
    var resetDirty = editor.resetDirty;
    editor.resetDirty = function () {
        resetDirty.apply(editor, arguments);
        reported = false;
    };

    editor.on('change', report);
    editor.on('key', function () {
        if (loading)
            typedWhileLoading = true;
        setTimeout(report, 0);
    });

    function fit() {
        if (ready)
            editor.resize('100%', window.innerHeight);
    }
    editor.on('instanceReady', function () {
        ready = true;
        // A read-only text shows no tool bar at all.
        if (readOnly && editor.ui.space('top'))
            editor.ui.space('top').setStyle('display', 'none');
        fit();
        if (pending !== null) {
            var text = pending;
            pending = null;
            editor.setData(text);
        }
        document.body.setAttribute('data-editor-ready', 'true');
    });
    window.addEventListener('resize', fit);

    if (typeof qt !== 'undefined' && qt.webChannelTransport) {
        new QWebChannel(qt.webChannelTransport, function (channel) {
            bridge = channel.objects.guiHtmlEditorEventModel || null;
            if (bridge && reported)
                bridge.editorContentChanged(true);
        });
    }
})();
