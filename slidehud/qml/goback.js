.pragma library

// Thumbnails that arrived before the page count was known, by page number.
var imgs = {}

function setImgs(index, src) {
    imgs[index] = src
}

function getImgs() {
    return imgs
}

function clearImgs() {
    imgs = {}
}
