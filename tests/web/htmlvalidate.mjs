// html-validate's configuration for the page's two HTML files (Web.HtmlValidate.* in
// tests/web/CMakeLists.txt): its standard rules and its accessibility rules, as they
// stand in the version package-lock.json pins, with one exception said below.
export default {
  root: true,
  extends: ["html-validate:standard", "html-validate:a11y"],
  rules: {
    // The gauges are canvases with the progressbar role: the page draws each one itself
    // (the bar in its colour, the percentage over it in the complement of the bar over
    // the filled part and in black over the rest), which a <progress> element cannot
    // show, and gives it its value and text through aria-valuenow and aria-valuetext.
    // The rule stays on for every other role.
    "prefer-native-element": ["error", { exclude: ["progressbar"] }],
  },
};
