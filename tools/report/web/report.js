// Draws the report's charts with vega-embed and records, once every chart is embedded, what was drawn:
// the marks of each named series, the size of each chart, and any script error or library warning. The
// record goes into the element #render-status as JSON, and body[data-rendered] says "done" or "failed".
(function () {
  'use strict';
  var status = { errors: [], warnings: [], charts: [] };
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

  function finish() {
    document.getElementById('render-status').textContent = JSON.stringify(status);
    document.body.setAttribute('data-rendered', status.errors.length ? 'failed' : 'done');
  }

  var data;
  try {
    data = JSON.parse(document.getElementById('report-data').textContent);
  } catch (e) {
    record('errors', 'report data: ' + e.message);
    finish();
    return;
  }
  var jobs = data.charts.map(function (chart) {
    var element = document.getElementById(chart.id);
    return vegaEmbed(element, chart.spec, { actions: false, renderer: 'svg' }).then(function (result) {
      var marks = {};
      chart.series.forEach(function (name) {
        marks[name] = element.querySelectorAll('g.role-mark.' + name + '_marks > path').length;
      });
      var svg = element.querySelector('svg');
      var box = svg ? svg.getBoundingClientRect() : { width: 0, height: 0 };
      status.charts.push({ id: chart.id, group: chart.group, title: chart.title, marks: marks,
                           width: Math.round(box.width), height: Math.round(box.height) });
    }, function (error) {
      record('errors', chart.id + ': ' + (error && error.message ? error.message : String(error)));
    });
  });
  Promise.all(jobs).then(finish, finish);
})();
