// Draws the report's charts with vega-embed as they come near the window (an IntersectionObserver), so
// that a page of many data groups opens at once; with "#all" in its address it draws every chart. The
// charts' expressions go through Vega's interpreter: the page's policy allows no eval. A chart that cannot
// be drawn says so in its place. What was drawn is recorded in the element #render-status as JSON: the
// marks of each named series, the size of each chart, script errors and library warnings, and the time
// (ms after the page began to load) at which the charts in the first window were drawn;
// body[data-rendered] says "done" once every chart asked for so far is drawn, or "failed".
(function () {
  'use strict';
  var status = { errors: [], warnings: [], charts: [], failed: [], total: 0, firstScreenMs: null };
  function record(list, message) { status[list].push(String(message)); }
  window.addEventListener('error', function (e) { record('errors', e.message || 'script error'); });
  window.addEventListener('unhandledrejection', function (e) {
    record('errors', (e.reason && e.reason.message) || String(e.reason));
  });
  document.addEventListener('securitypolicyviolation', function (e) {
    record('errors', 'blocked by the page policy: ' + e.violatedDirective + ' ' + e.blockedURI);
  });
  var consoleWarn = console.warn;
  var consoleError = console.error;
  console.warn = function () {
    record('warnings', Array.prototype.join.call(arguments, ' '));
    consoleWarn.apply(console, arguments);
  };
  console.error = function () {
    record('errors', Array.prototype.join.call(arguments, ' '));
    consoleError.apply(console, arguments);
  };

  var pending = 0;
  function finish() {
    status.pageWidth = document.documentElement.scrollWidth;
    status.nodes = document.getElementsByTagName('*').length;
    document.getElementById('render-status').textContent = JSON.stringify(status);
    if (pending === 0) {
      document.body.setAttribute('data-rendered', status.errors.length || status.failed.length ? 'failed' : 'done');
    }
  }

  var data;
  try {
    data = JSON.parse(document.getElementById('report-data').textContent);
  } catch (e) {
    record('errors', 'report data: ' + e.message);
    finish();
    return;
  }
  status.total = data.charts.length;
  var options = {
    actions: false, renderer: 'svg', ast: true, defaultStyle: false,
    expr: window.vegaInterpreter.expressionInterpreter,
    tooltip: { disableDefaultStyle: true }
  };

  function draw(chart) {
    var element = document.getElementById(chart.id);
    var spec = chart.spec;
    spec.datasets = {};
    Object.keys(chart.datasets).forEach(function (local) { spec.datasets[local] = data.datasets[chart.datasets[local]]; });
    pending += 1;
    return vegaEmbed(element, spec, options).then(function () {
      var marks = {};
      chart.series.forEach(function (name) {
        // Points are drawn as paths, rules (tie lines) as lines.
        var layer = 'g.role-mark.' + name + '_marks';
        marks[name] = element.querySelectorAll(layer + ' > path, ' + layer + ' > line').length;
      });
      var svg = element.querySelector('svg');
      var box = svg ? svg.getBoundingClientRect() : { width: 0, height: 0 };
      status.charts.push({ id: chart.id, group: chart.group, title: chart.title, marks: marks,
                           width: Math.round(box.width), height: Math.round(box.height) });
    }, function (error) {
      var message = error && error.message ? error.message : String(error);
      var note = document.createElement('p');
      note.className = 'chart-error';
      note.textContent = 'This chart could not be drawn: ' + message;
      element.textContent = '';
      element.appendChild(note);
      status.failed.push({ id: chart.id, group: chart.group, message: message });
    }).then(function () {
      pending -= 1;
      finish();
    });
  }

  var byId = {};
  data.charts.forEach(function (chart) { byId[chart.id] = chart; });
  var drawn = {};
  function drawOnce(id) {
    if (drawn[id] || !byId[id]) return null;
    drawn[id] = true;
    return draw(byId[id]);
  }

  if (location.hash === '#all' || !('IntersectionObserver' in window)) {
    Promise.all(data.charts.map(function (chart) { return drawOnce(chart.id); })).then(finish, finish);
    return;
  }
  var first = true;
  var observer = new IntersectionObserver(function (entries) {
    var jobs = [];
    entries.forEach(function (entry) {
      if (!entry.isIntersecting) return;
      observer.unobserve(entry.target);
      var job = drawOnce(entry.target.id);
      if (job) jobs.push(job);
    });
    if (first) {
      first = false;
      Promise.all(jobs).then(function () {
        status.firstScreenMs = Math.round(performance.now());
        finish();
      });
    }
  }, { rootMargin: '300px 0px' });
  data.charts.forEach(function (chart) {
    var element = document.getElementById(chart.id);
    if (element) observer.observe(element);
  });
  if (data.charts.length === 0) finish();
})();
